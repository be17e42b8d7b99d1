// The form toolkit on Win32: every form a real window from its twips table.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/form.h"

namespace qor::win32 {

class Win32FormBackend : public ui::FormBackend {
public:
    // The module whose window class the forms use: the one holding this code
    // (the add-in DLL, or the executable the toolkit is linked into).
    Win32FormBackend();
    ~Win32FormBackend() override;
    Win32FormBackend(const Win32FormBackend&) = delete;
    Win32FormBackend& operator=(const Win32FormBackend&) = delete;

    std::unique_ptr<ui::Form> Create(const ui::FormSpec& layout, ui::FormHandlers handlers) override;

private:
    HINSTANCE instance_;
};

}  // namespace qor::win32
