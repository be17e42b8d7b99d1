// The add-in's journal on Windows: QorERPSwitchTAXCategory.log beside the
// settings file (the DLL's folder), else in the user's local application
// data folder under QorERPSwitchTAXCategory\, created when missing.
#pragma once

#include <windows.h>

#include <filesystem>
#include <vector>

#include "journal/journal_port.h"

namespace qor::win32 {

// The places in the order they are tried.
std::vector<std::filesystem::path> JournalPlaces(HMODULE component);

class Win32Journal : public journal::JournalPort {
public:
    explicit Win32Journal(HMODULE component) : component_(component) {}

    journal::Stamp Now() override;
    // The places are found afresh for each record: the folders are the user's, not the module's load.
    journal::AppendResult Append(const std::string& recordText) override;

private:
    HMODULE component_;
};

}  // namespace qor::win32
