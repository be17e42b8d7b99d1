/*
 * Converts strings between UTF-8 and UTF-16, each way in two calls: the first measures the result,
 * the second fills a string of exactly that size.
 */
#include "wide_text.h"

#include <windows.h>

#include <stdexcept>

namespace qor::win32 {

std::wstring WideFromUtf8(const std::string& text) {
    // The API fails on a length of zero, so empty text is answered before the call.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) throw std::invalid_argument("text is not valid UTF-8");
    // The length was passed explicitly, so the count includes no terminating null.
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) throw std::invalid_argument("text is not valid UTF-16");
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace qor::win32
