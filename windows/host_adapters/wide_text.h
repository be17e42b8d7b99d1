// UTF-8 inside the core, UTF-16 at every COM and Win32 call, and the system's
// ANSI code page for the private-profile functions.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>

namespace qor::win32 {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// Throws std::runtime_error when a character has no form in the code page.
std::string WideToCodePage(std::wstring_view text, UINT codePage);
std::wstring CodePageToWide(std::string_view text, UINT codePage);

// An owned BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::wstring_view text);
    static Bstr FromUtf8(std::string_view text) { return Bstr(Utf8ToWide(text)); }
    static Bstr Adopt(BSTR b) {
        Bstr result;
        result.b_ = b;
        return result;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept;
    Bstr& operator=(Bstr&& other) noexcept;
    ~Bstr();

    BSTR get() const { return b_; }
    BSTR* put();
    // The slot itself, for a callee that may free and replace the string.
    BSTR* ref() { return &b_; }
    BSTR release();
    std::string utf8() const;

private:
    BSTR b_ = nullptr;
};

std::string BstrToUtf8(BSTR b);

}  // namespace qor::win32
