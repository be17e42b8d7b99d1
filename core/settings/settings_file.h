// The settings file beside the component: the default new VAT rates of both
// regimes, and the old-rates categories of the last successful run. Nothing
// is kept in memory: every call reads or writes the file afresh.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "settings/profile_store.h"
#include "ui/message_box.h"

namespace qor::settings {

inline constexpr const char* kIniFileName = "QorERPSwitchTAXCategory.ini";
inline constexpr const char* kNormalRatesSection = "NEWVATSNORMAL";
inline constexpr const char* kReducedRatesSection = "NEWVATSREDUCED";
inline constexpr const char* kOldCategoriesSection = "OLDTAXCATEGS";
inline constexpr const char* kHighKey = "VatHigh";
inline constexpr const char* kLowKey = "VatLow";
inline constexpr const char* kVeryLowKey = "VatVLow";
inline constexpr const char* kNormalCategoryKey = "CategNormal";
inline constexpr const char* kReducedCategoryKey = "CategReduced";

// The buffer the private-profile read fills: 255 characters, of which 254
// are offered, so at most 253 characters of a value come back.
inline constexpr std::size_t kReadBufferLength = 255;
inline constexpr std::size_t kReadBufferSize = kReadBufferLength - 1;

using RateArray = std::array<double, 3>;

// A value of the file that should be a number and is not.
class NotANumber : public std::runtime_error {
public:
    NotANumber(const std::string& section, const std::string& key, const std::string& text)
        : std::runtime_error("the value \"" + text + "\" of " + section + "/" + key + " is not a number"),
          section_(section), key_(key) {}
    const std::string& section() const { return section_; }
    const std::string& key() const { return key_; }

private:
    std::string section_;
    std::string key_;
};

// The component's folder, then "\QorERPSwitchTAXCategory.ini" (or the file the
// store serves instead); the store maps the separator to the native one.
std::string IniFilePath(ProfileStore& store);

// The key's value, or defaultValue when there is none or the read fails.
std::string ReadIniString(ProfileStore& store, const std::string& section, const std::string& key,
                          const std::string& defaultValue);

// 0 for a missing key or an empty value; the number in the user's format
// otherwise. Throws NotANumber for anything else.
double ReadIniNumber(ProfileStore& store, NumberFormatPort& numbers, const std::string& section, const std::string& key);

// The six default rates, read in the order high, low, super-reduced of the
// normal regime, then of the reduced one. A rate that is not a number is
// reported by a warning naming the file, the section and the key; it counts
// as 0 and the remaining rates are still read.
void LoadNewVatRates(ProfileStore& store, NumberFormatPort& numbers, ui::MessageBoxPort& messages,
                     RateArray& normalRates, RateArray& reducedRates);

// Records the old-rates categories. When a write fails, the user is warned
// (the reduced one is not tried after a failed normal one); the caller is
// not told.
void SaveOldTaxCategories(ProfileStore& store, ui::MessageBoxPort& messages, int16_t normalCategory,
                          int16_t reducedCategory);

}  // namespace qor::settings
