// The add-in's journal on Windows. The places, tried in this order:
//   1. the Path of the settings file's [JOURNAL] section, when it gives one
//      (a share, so that every machine of a site appends to one journal);
//      a relative path is taken from the settings file's folder;
//   2. QorERPSwitchTAXCategory.log beside the settings file: the file that the
//      package installs there, which the users of the machine may read and
//      append to but not rewrite;
//   3. the user's local application data folder, as the system names it, under
//      QorERPSwitchTAXCategory\ (created when missing): for a DLL copied by
//      hand into a folder that nobody can write.
#pragma once

#include <windows.h>

#include <filesystem>
#include <vector>

#include "journal/journal_port.h"

namespace qor::win32 {

inline constexpr const char* kJournalSection = "JOURNAL";
inline constexpr const char* kJournalPathKey = "Path";

// The places in the order they are tried; the settings file is read afresh.
std::vector<std::filesystem::path> JournalPlaces(HMODULE component);

class Win32Journal : public journal::JournalPort {
public:
    explicit Win32Journal(HMODULE component) : component_(component) {}

    journal::Stamp Now() override;
    // The places are found afresh for each record, when the run is about to
    // be recorded: the settings file may have changed since the module loaded.
    journal::AppendResult Append(const std::string& recordText) override;
    std::vector<std::string> Places() override;

private:
    HMODULE component_;
};

}  // namespace qor::win32
