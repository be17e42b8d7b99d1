// The ABI edge: no C++ exception leaves a COM method. What the core throws
// becomes a failure HRESULT with its description in the thread's error
// information (IErrorInfo), which type-library dispatch turns into EXCEPINFO.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace qor::win32 {

// A null pointer where the interface demands one (an out slot, a by-reference argument).
class NullArgument : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

inline constexpr const wchar_t* kErrorSource = L"QorSwitchTAXCategory";

// Records the error information and returns hr.
HRESULT SetComError(HRESULT hr, const std::wstring& description);

// Call from a catch (...) block: classifies the exception in flight.
HRESULT FailureFromCurrentException() noexcept;

// Runs body (which returns nothing) and answers S_OK, or the failure of what it threw.
template <class Body>
HRESULT ComBoundary(Body&& body) noexcept {
    try {
        SetErrorInfo(0, nullptr);
        body();
        return S_OK;
    } catch (...) {
        return FailureFromCurrentException();
    }
}

}  // namespace qor::win32
