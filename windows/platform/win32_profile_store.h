// The settings file through the private-profile functions, in the system's
// ANSI code page, beside the add-in's own DLL.
#pragma once

#include <windows.h>

#include "settings/profile_store.h"

namespace qor::win32 {

class Win32ProfileStore : public settings::ProfileStore {
public:
    explicit Win32ProfileStore(HMODULE component) : component_(component) {}

    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          std::size_t bufferSize, const std::string& filePath) override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                     const std::string& filePath) override;
    std::string ComponentFolder() override;

private:
    HMODULE component_;
};

}  // namespace qor::win32
