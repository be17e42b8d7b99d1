#include "win32_form_backend.h"

#include "win32_form.h"

namespace qor::win32 {

namespace {

// The module that holds the class name string, that is, this code.
HINSTANCE ModuleOfThisCode() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       Win32Form::WindowClassName(), &module);
    return module ? module : GetModuleHandleW(nullptr);
}

}  // namespace

Win32FormBackend::Win32FormBackend() : instance_(ModuleOfThisCode()) {}

// A module that is unloaded must not leave its window class behind; while a
// form window still exists the call fails and the class stays.
Win32FormBackend::~Win32FormBackend() { UnregisterClassW(Win32Form::WindowClassName(), instance_); }

std::unique_ptr<ui::Form> Win32FormBackend::Create(const ui::FormSpec& layout, ui::FormHandlers handlers) {
    return std::make_unique<Win32Form>(instance_, layout, std::move(handlers));
}

}  // namespace qor::win32
