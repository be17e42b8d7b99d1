/*
 * Loads the VAT rates from the ini file and saves the old tax categories to it, with a
 * ProfileStore doing the file access. A rate passes from ReadIniString through ReadIniNumber to
 * LoadNewVatRates, which turns a NotANumber into a warning and a zero rate. A failed save is also
 * reported in a message box.
 */
#include "settings/settings_file.h"

#include "settings/number_text.h"

namespace qor::settings {
namespace {

// ParseUserNumber accepts no blanks, hence this trim. It removes spaces only, so a tab left at
// either end makes the text no number.
std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

void WarnNotANumber(ui::MessageBoxPort& messages, const std::string& path, const NotANumber& failure) {
    messages.Show(ui::Message{"Η τιμή του κλειδιού " + failure.key() + " της ενότητας " + failure.section() +
                                  " στο αρχείο " + path + " δεν είναι αριθμός.\r\n" +
                                  "Ο συντελεστής αυτός δεν θα προταθεί.",
                              std::nullopt, ui::Buttons::Ok, ui::Icon::Exclamation});
}

}  // namespace

std::string IniFilePath(ProfileStore& store) {
    const std::string instead = store.SettingsFileInstead();
    return instead.empty() ? store.ComponentFolder() + "\\" + kIniFileName : instead;
}

std::string ReadIniString(ProfileStore& store, const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
    try {
        std::string value = store.GetString(section, key, defaultValue, kReadBufferSize, IniFilePath(store));
        const std::size_t nul = value.find('\0');
        if (nul != std::string::npos) value.resize(nul);
        return value;
    } catch (const std::exception&) {
        // A failed read looks just like a missing key: for a rate the default "0" comes back and
        // no warning is shown.
        return defaultValue;
    }
}

double ReadIniNumber(ProfileStore& store, NumberFormatPort& numbers, const std::string& section, const std::string& key) {
    const std::string text = TrimBlanks(ReadIniString(store, section, key, "0"));
    if (text.empty()) return 0.0;
    // With a decimal comma and a grouping dot, "6,5" gives 6.5, but "6.5" throws, because a
    // grouping dot needs three digits after it.
    const std::optional<double> value = ParseUserNumber(text, numbers.UserFormat());
    if (!value) throw NotANumber(section, key, text);
    return *value;
}

void LoadNewVatRates(ProfileStore& store, NumberFormatPort& numbers, ui::MessageBoxPort& messages,
                     RateArray& normalRates, RateArray& reducedRates) {
    // The order ties each key to its slot in both rate arrays, and the loop indexes this list by
    // rates.size(), so RateArray must not hold more than three elements.
    const char* const keys[] = {kHighKey, kLowKey, kVeryLowKey};
    const auto readRegime = [&](const char* section, RateArray& rates) {
        for (std::size_t i = 0; i < rates.size(); ++i) {
            // Caught inside the loop, so one bad rate does not keep the others from loading.
            try {
                rates[i] = ReadIniNumber(store, numbers, section, keys[i]);
            } catch (const NotANumber& failure) {
                rates[i] = 0.0;
                WarnNotANumber(messages, IniFilePath(store), failure);
            }
        }
    };
    readRegime(kNormalRatesSection, normalRates);
    readRegime(kReducedRatesSection, reducedRates);
}

void SaveOldTaxCategories(ProfileStore& store, ui::MessageBoxPort& messages, int16_t normalCategory,
                          int16_t reducedCategory) {
    bool written = false;
    try {
        // The second key is written only if the first succeeded; when the second fails, the first
        // stays in the file.
        written = store.WriteString(kOldCategoriesSection, kNormalCategoryKey, std::to_string(normalCategory),
                                    IniFilePath(store)) &&
                  store.WriteString(kOldCategoriesSection, kReducedCategoryKey, std::to_string(reducedCategory),
                                    IniFilePath(store));
    } catch (const std::exception&) {
        written = false;
    }
    if (written) return;
    std::string path;
    // IniFilePath may be the very call that threw above, so it is guarded again and the message
    // falls back to the bare file name.
    try {
        path = IniFilePath(store);
    } catch (const std::exception&) {
        path = kIniFileName;
    }
    messages.Show(ui::Message{"Σφάλμα κατά τη διαχείριση του αρχείου: " + path + "\r\n" +
                                  "Οι παλιές κατηγορίες ΦΠΑ δεν θα αποθηκευτούν εκεί",
                              std::nullopt, ui::Buttons::Ok, ui::Icon::Exclamation});
}

}  // namespace qor::settings
