// Owning handles for kernel objects (files, processes, events) and for what
// the system hands back in LocalAlloc'd memory.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace qor::win32 {

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
// Empty for no object: OwnHandle turns CreateFileW's INVALID_HANDLE_VALUE
// into that, so a test of the handle means the same for every creator.
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

inline UniqueHandle OwnHandle(HANDLE handle) noexcept {
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

struct LocalFreer {
    void operator()(void* memory) const noexcept { LocalFree(memory); }
};
template <class T>
using UniqueLocal = std::unique_ptr<T, LocalFreer>;

}  // namespace qor::win32
