#include "platform/win32_number_format.h"

#include <windows.h>

namespace qor::win32 {
namespace {

// The first character of a locale string. The core counts separators as
// single characters: a no-break space (as some locales group digits) reads as
// a blank, any other character outside ASCII as the fallback.
char LocaleCharacter(LCTYPE type, char fallback) {
    wchar_t text[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 8) <= 1) return fallback;
    if (text[0] == 0x00A0 || text[0] == 0x202F) return ' ';
    if (text[0] > 0 && text[0] < 0x80) return static_cast<char>(text[0]);
    return fallback;
}

}  // namespace

settings::NumberFormat Win32NumberFormat::UserFormat() {
    settings::NumberFormat format;
    format.decimalSeparator = LocaleCharacter(LOCALE_SDECIMAL, '.');
    format.groupSeparator = LocaleCharacter(LOCALE_STHOUSAND, ',');
    return format;
}

}  // namespace qor::win32
