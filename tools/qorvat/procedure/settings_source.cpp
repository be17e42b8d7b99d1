/*
 * Lets the core's settings code run from a command line: a store pinned to one file, number marks
 * from the user's locale and messages written to a stream. The two functions at the end put these
 * together for a single call, one to load the default rates, the other to save the old-rates
 * categories.
 */
#include "procedure/settings_source.h"

#include <filesystem>
#include <locale>

#include "base/redaction.h"

namespace qor::qorvat {

// filePath_ is declared before inner_ and so is already built when inner_ takes its parent folder
// from it; with the two members swapped, this would read a string that does not exist yet.
NamedFileProfileStore::NamedFileProfileStore(std::string filePath)
    : filePath_(std::move(filePath)), inner_(std::filesystem::path(filePath_).parent_path().string()) {}

// The unnamed last argument is the path the caller asks for; it is dropped, and the store's own
// file goes in its place.
std::string NamedFileProfileStore::GetString(const std::string& section, const std::string& key,
                                             const std::string& defaultValue, std::size_t bufferSize,
                                             const std::string&) {
    return inner_.GetString(section, key, defaultValue, bufferSize, filePath_);
}

bool NamedFileProfileStore::WriteString(const std::string& section, const std::string& key, const std::string& value,
                                        const std::string&) {
    return inner_.WriteString(section, key, value, filePath_);
}

settings::NumberFormat LocaleNumberFormat::UserFormat() {
    settings::NumberFormat format;
    try {
        const std::locale user("");
        const auto& punctuation = std::use_facet<std::numpunct<char>>(user);
        format.decimalSeparator = punctuation.decimal_point();
        const char group = punctuation.thousands_sep();
        // A missing group mark, or one equal to the decimal mark, is replaced by the other of the
        // usual two: a decimal ',' gets '.', any other decimal mark gets ','.
        format.groupSeparator = group == format.decimalSeparator || group == '\0' ? (format.decimalSeparator == ',' ? '.' : ',') : group;
    } catch (const std::exception&) {
        // An environment naming a locale this system lacks: the C format.
    }
    return format;
}

ui::Answer StreamMessages::Show(const ui::Message& message) {
    // A box's CR LF is a plain line break on a stream.
    std::string line;
    for (const char c : message.text)
        if (c != '\r') line += c;
    out_ << RedactPasswords(line) << "\n";
    return message.buttons == ui::Buttons::YesNo ? ui::Answer::Yes : ui::Answer::Ok;
}

std::array<settings::RateArray, 2> LoadDefaultRates(const std::string& settingsPath, std::ostream& warnings) {
    NamedFileProfileStore store(settingsPath);
    LocaleNumberFormat numbers;
    StreamMessages messages(warnings);
    std::array<settings::RateArray, 2> rates{};
    settings::LoadNewVatRates(store, numbers, messages, rates[0], rates[1]);
    return rates;
}

void SaveOldRatesCategories(const std::string& settingsPath, int16_t normal, int16_t reduced, std::ostream& warnings) {
    NamedFileProfileStore store(settingsPath);
    StreamMessages messages(warnings);
    settings::SaveOldTaxCategories(store, messages, normal, reduced);
}

}  // namespace qor::qorvat
