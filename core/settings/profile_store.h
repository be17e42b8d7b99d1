// Where the settings file lives and how it is read and written: the
// private-profile functions on Windows, a portable file implementation with
// the same semantics elsewhere. Texts are UTF-8 here; the Windows store
// converts them to and from the system's ANSI code page.
#pragma once

#include <string>

namespace qor::settings {

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    // GetPrivateProfileString semantics: the key's value, or defaultValue
    // when the file, section or key is missing; at most bufferSize - 1
    // characters. Throws std::runtime_error when the read itself fails.
    virtual std::string GetString(const std::string& section, const std::string& key,
                                  const std::string& defaultValue, std::size_t bufferSize,
                                  const std::string& filePath) = 0;
    // WritePrivateProfileString semantics: false when the write failed.
    virtual bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                             const std::string& filePath) = 0;
    // The folder of the component's own file, without a trailing separator.
    virtual std::string ComponentFolder() = 0;
    // A file that stands where the component's own would be, for a store
    // that serves another one; empty for the component's own.
    virtual std::string SettingsFileInstead() { return {}; }
};

// The user's regional number format.
struct NumberFormat {
    char decimalSeparator = '.';
    char groupSeparator = ',';
};

class NumberFormatPort {
public:
    virtual ~NumberFormatPort() = default;
    virtual NumberFormat UserFormat() = 0;
};

}  // namespace qor::settings
