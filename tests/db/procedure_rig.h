// A procedure run the way the host runs it: clsMain of a component made of
// the add-in's own dialogs, on the headless forms, with scripted message
// boxes, a real settings file in a temporary folder and the stand-in session
// on the test's fresh database. The statements the session runs are logged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/clsMain.h"
#include "component/component.h"
#include "composition/standard_dialogs.h"
#include "headless/headless_forms.h"
#include "headless/scripted_messages.h"
#include "journal/file_journal.h"
#include "run_journal/posix_journal_file.h"
#include "settings/portable_profile_store.h"
#include "standin/standin_session.h"
#include "support/temp_folder.h"
#include "throwaway_server.h"

namespace qor::dbtest {

inline constexpr const char* kSettingsFileName = "QorERPSwitchTAXCategory.ini";

// The decimal comma and the grouping dot of a Greek desktop.
class GreekNumbers : public settings::NumberFormatPort {
public:
    settings::NumberFormat UserFormat() override { return {',', '.'}; }
};

struct AddinRig {
    headless::HeadlessBackend forms;
    headless::ScriptedMessageBoxes messages;
    testing::TempFolder folder;
    settings::PortableProfileStore profile{folder.path().string()};
    GreekNumbers numbers;
    // The journal beside the settings file, as the add-in keeps it.
    journal::FileJournal journal{{folder.path() / journal::kJournalFileName}, posix::AppendWholeRecord, posix::JournalStamp};
    StandardDialogs dialogs;
    Component component{Platform{forms, messages, profile, numbers, journal}, dialogs};
    clsMain entry{component};

    void WriteSettings(const std::string& text) const { folder.Write(kSettingsFileName, text); }
    std::string Settings() const { return folder.Read(kSettingsFileName); }
    // The journal's lines, each one record.
    std::vector<std::string> JournalLines() const;
};

class ProcedureTest : public FreshDatabase {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the session with one whose configuration the test changed.
    void Reconnect(const std::function<void(standin::StandinConfig&)>& change);
    // Arms one fault row of sql/faults.sql.
    void ArmFault(const std::string& table, char event, const std::string& oldCat, int newCat);
    // The statements that failed, in order.
    std::vector<standin::StatementRecord> Failed() const;
    // The messages' texts with their title and flags, one line each.
    std::vector<std::string> MessageLines() const;

    AddinRig rig;
    std::vector<standin::StatementRecord> ran;
};

// A box as MessageLines shows it.
std::string Line(const std::string& text, const std::string& title, int flags);

}  // namespace qor::dbtest
