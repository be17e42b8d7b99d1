#include "platform/win32_message_box.h"

#include <windows.h>

#include "host_adapters/wide_text.h"

namespace qor::win32 {

ui::Answer Win32MessageBoxes::Show(const ui::Message& message) {
    const std::wstring text = Utf8ToWide(message.text);
    const std::wstring title = Utf8ToWide(message.shownTitle());
    // The message's flags are the Win32 button and icon values already.
    // Owned by the window that is active now (the dialog, or the host's own
    // window), so that closing the box hands the activation, and with it the
    // dialog's focus, back to that window. Without one, every window of the
    // thread is disabled while the box is up.
    HWND const owner = GetActiveWindow();
    const UINT modality = owner ? MB_APPLMODAL : MB_TASKMODAL;
    const UINT flags = static_cast<UINT>(message.flags()) | modality | MB_SETFOREGROUND;
    switch (MessageBoxW(owner, text.c_str(), title.c_str(), flags)) {
        case IDYES: return ui::Answer::Yes;
        case IDNO: return ui::Answer::No;
        default: return ui::Answer::Ok;
    }
}

}  // namespace qor::win32
