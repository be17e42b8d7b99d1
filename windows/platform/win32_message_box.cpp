#include "platform/win32_message_box.h"

#include <windows.h>

#include "host_adapters/wide_text.h"

namespace qor::win32 {

ui::Answer Win32MessageBoxes::Show(const ui::Message& message) {
    const std::wstring text = Utf8ToWide(message.text);
    const std::wstring title = Utf8ToWide(message.shownTitle());
    // The message's flags are the Win32 button and icon values already.
    const UINT flags = static_cast<UINT>(message.flags()) | MB_TASKMODAL | MB_SETFOREGROUND;
    switch (MessageBoxW(nullptr, text.c_str(), title.c_str(), flags)) {
        case IDYES: return ui::Answer::Yes;
        case IDNO: return ui::Answer::No;
        default: return ui::Answer::Ok;
    }
}

}  // namespace qor::win32
