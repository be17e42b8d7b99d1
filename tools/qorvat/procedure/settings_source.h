// The settings file of the add-in, read and written through the core's own
// settings code on the portable profile store: the file named on the line
// stands where the component's file would be.
#pragma once

#include <array>
#include <memory>
#include <ostream>
#include <string>

#include "settings/portable_profile_store.h"
#include "settings/settings_file.h"
#include "ui/message_box.h"

namespace qor::qorvat {

// The portable store, every read and write sent to one named file.
class NamedFileProfileStore : public settings::ProfileStore {
public:
    explicit NamedFileProfileStore(std::string filePath);
    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          std::size_t bufferSize, const std::string& filePath) override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                     const std::string& filePath) override;
    std::string ComponentFolder() override { return inner_.ComponentFolder(); }
    // What the warnings name.
    std::string SettingsFileInstead() override { return filePath_; }

private:
    std::string filePath_;
    settings::PortableProfileStore inner_;
};

// The decimal mark and grouping of the user's locale, read without touching
// the program's global locale; '.' and ',' when the locale cannot be read.
class LocaleNumberFormat : public settings::NumberFormatPort {
public:
    settings::NumberFormat UserFormat() override;
};

// What would be a message box is a line on the error stream; a question is answered Yes.
class StreamMessages : public ui::MessageBoxPort {
public:
    explicit StreamMessages(std::ostream& out) : out_(out) {}
    ui::Answer Show(const ui::Message& message) override;

private:
    std::ostream& out_;
};

// The six default rates: normal regime, then reduced.
std::array<settings::RateArray, 2> LoadDefaultRates(const std::string& settingsPath, std::ostream& warnings);

// After a committed transfer, as the dialog does: the old-rates categories (-1 for a regime not run).
void SaveOldRatesCategories(const std::string& settingsPath, int16_t normal, int16_t reduced, std::ostream& warnings);

}  // namespace qor::qorvat
