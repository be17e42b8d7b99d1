// The add-in's journal on Windows. The places, tried in this order:
//   1. the Path of the [JOURNAL] section of QorERPSwitchTAXCategory.site.ini
//      beside the DLL, when it gives one and no one but administrators and
//      SYSTEM may write that file (a share, so that every machine of a site
//      appends to one journal); a relative path is taken from its folder;
//   2. QorERPSwitchTAXCategory.log beside the settings file: the file that the
//      package installs there, which the users of the machine may read and
//      append to but not rewrite;
//   3. the user's local application data folder, as the system names it, under
//      QorERPSwitchTAXCategory\ (created when missing): for a DLL copied by
//      hand into a folder that nobody can write.
// A [JOURNAL] section in the settings file, which users may write, chooses
// nothing: the record notes it, as it notes a site Path that was not taken.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "journal/journal_port.h"
#include "platform/win32_journal_file.h"

namespace qor::win32 {

struct JournalPlace {
    std::filesystem::path file;
    // What a journal this writer creates there is given: the package's
    // rights where every user's runs meet, its folder's in the user's own.
    NewJournalRights rights = NewJournalRights::Inherited;
    // The place the site file set: its failure is always told, as the
    // administrator set it for every record.
    bool site = false;
};

struct FoundPlaces {
    std::vector<JournalPlace> places;
    std::filesystem::path fallbackFolder;
    std::vector<std::string> passedOver;
};

// The places in the order they are tried, with what was passed over; the
// files beside the component are read afresh.
FoundPlaces FindJournalPlaces(HMODULE component);

class Win32Journal : public journal::JournalPort {
public:
    explicit Win32Journal(HMODULE component) : component_(component) {}

    journal::Stamp Now() override;
    // The places are found afresh for each record, when the run is about to
    // be recorded (the files may have changed since the module loaded), and
    // once for it: the notes the record carries describe the very places
    // and rights that the append uses.
    journal::AppendResult Append(const std::string& recordText) override;
    journal::AppendResult AppendRecord(const journal::RecordFor& record) override;
    // The place a run's begun record took, whatever the files say by now:
    // a run's two records are read together.
    journal::AppendResult AppendAt(const std::string& place, const std::string& recordText) override;
    std::vector<std::string> Places() override;
    std::vector<std::string> PassedOver() override;

private:
    HMODULE component_;
};

}  // namespace qor::win32
