// Message boxes as real Win32 boxes: task-modal, without an owner window.
#pragma once

#include "ui/message_box.h"

namespace qor::win32 {

class Win32MessageBoxes : public ui::MessageBoxPort {
public:
    ui::Answer Show(const ui::Message& message) override;
};

}  // namespace qor::win32
