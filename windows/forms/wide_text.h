// UTF-8 inside the core, UTF-16 at the Win32 boundary.
#pragma once

#include <string>

namespace qor::win32 {

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace qor::win32
