/*
 * Converts text between UTF-16 and UTF-8 or another code page, and owns BSTRs. The UTF-8 functions
 * are the code-page ones called with CP_UTF8; both directions ask the system for the size first
 * and then fill a buffer of that size. Empty text returns early, because the system calls report a
 * length of zero as an error. Bstr passes ownership on by leaving null behind.
 */
#include "host_adapters/wide_text.h"

#include <oleauto.h>

#include <stdexcept>
#include <utility>

namespace qor::win32 {

std::wstring Utf8ToWide(std::string_view text) {
    return CodePageToWide(text, CP_UTF8);
}

std::string WideToUtf8(std::wstring_view text) {
    return WideToCodePage(text, CP_UTF8);
}

std::string WideToCodePage(std::wstring_view text, UINT codePage) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // UTF-8 has a form for every character; for an ANSI page a missing one
    // must not silently become '?', or a path would name another file.
    const bool ansi = codePage != CP_UTF8;
    BOOL usedDefault = FALSE;
    // Without this flag the system may put in a similar-looking character and not report it. For
    // UTF-8 both the flag and the used-default pointer must be absent, or the call fails.
    const DWORD flags = ansi ? WC_NO_BEST_FIT_CHARS : 0;
    const int size = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr,
                                         ansi ? &usedDefault : nullptr);
    if (size <= 0 || usedDefault) throw std::runtime_error("text cannot be converted to the code page");
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), length, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring CodePageToWide(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (size <= 0) throw std::runtime_error("text cannot be converted from the code page");
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, result.data(), size);
    return result;
}

Bstr::Bstr(std::wstring_view text) : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (!b_) throw std::bad_alloc();
}

Bstr::Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
    // Without this test, a self-move would free the string and then keep the freed pointer.
    if (this != &other) {
        SysFreeString(b_);
        b_ = std::exchange(other.b_, nullptr);
    }
    return *this;
}

Bstr::~Bstr() { SysFreeString(b_); }

// Frees the old string first, since a callee that fills an out parameter overwrites the slot
// without freeing it.
BSTR* Bstr::put() {
    SysFreeString(std::exchange(b_, nullptr));
    return &b_;
}

BSTR Bstr::release() { return std::exchange(b_, nullptr); }

std::string Bstr::utf8() const { return BstrToUtf8(b_); }

std::string BstrToUtf8(BSTR b) {
    if (!b) return {};
    // Uses the BSTR's stored length, so embedded null characters are kept.
    return WideToUtf8(std::wstring_view(b, SysStringLen(b)));
}

}  // namespace qor::win32
