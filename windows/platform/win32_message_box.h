// Message boxes as real Win32 boxes, brought to the foreground. A box is owned
// by the thread's active window when there is one (application-modal to it),
// and task-modal without an owner when there is none.
#pragma once

#include "ui/message_box.h"

namespace qor::win32 {

class Win32MessageBoxes : public ui::MessageBoxPort {
public:
    ui::Answer Show(const ui::Message& message) override;
};

}  // namespace qor::win32
