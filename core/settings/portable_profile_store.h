// A private-profile file without Windows: the same reading and writing rules
// as GetPrivateProfileString and WritePrivateProfileString (names compared
// without regard to case, values stripped of blanks and one pair of quotes,
// a write touching only the line it sets), on a UTF-8 text file. Paths may
// use '\' as their separator; it is mapped to the native one.
#pragma once

#include <filesystem>
#include <string>

#include "settings/profile_store.h"

namespace qor::settings {

class PortableProfileStore : public ProfileStore {
public:
    explicit PortableProfileStore(std::string componentFolder) : componentFolder_(std::move(componentFolder)) {}

    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          std::size_t bufferSize, const std::string& filePath) override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                     const std::string& filePath) override;
    std::string ComponentFolder() override { return componentFolder_; }

    // The path as this system names it: '\' becomes '/' where that is the separator.
    static std::filesystem::path NativePath(const std::string& path);

private:
    std::string componentFolder_;
};

}  // namespace qor::settings
