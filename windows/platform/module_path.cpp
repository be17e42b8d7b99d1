/*
 * Finds the file path of a loaded module, enlarging the buffer until it fits, and cuts it at the
 * last separator to get the folder.
 */
#include "platform/module_path.h"

#include <stdexcept>

namespace qor::win32 {

std::wstring ModuleFileName(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) throw std::runtime_error("the component's file name cannot be read");
        // A truncated call returns the full buffer size, so only a smaller length proves the path
        // whole; the buffer grows from 260 to 520, then 1040.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // truncated: try a larger buffer
    }
}

std::wstring ModuleFolder(HMODULE module) {
    std::wstring path = ModuleFileName(module);
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

}  // namespace qor::win32
