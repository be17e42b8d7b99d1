// The loaded add-in: the Win32 platform ports and the Component built on them.
#pragma once

#include <windows.h>

#include <memory>

#include "component/component.h"
#include "platform/win32_journal.h"
#include "platform/win32_message_box.h"
#include "platform/win32_number_format.h"
#include "platform/win32_profile_store.h"

namespace qor::win32 {

class AddinRuntime {
public:
    explicit AddinRuntime(HMODULE module);
    AddinRuntime(const AddinRuntime&) = delete;
    AddinRuntime& operator=(const AddinRuntime&) = delete;
    Component& component() { return component_; }

private:
    Win32MessageBoxes messages_;
    Win32ProfileStore profile_;
    Win32NumberFormat numbers_;
    Win32Journal journal_;
    std::unique_ptr<ui::FormBackend> forms_;
    std::unique_ptr<DialogFactory> dialogs_;
    // Must stay last: members are built in declaration order, whatever the initializer list says,
    // so the ports and dialogs exist before the Component receives them. Destruction runs in
    // reverse, so it also goes before they do.
    Component component_;
};

}  // namespace qor::win32
