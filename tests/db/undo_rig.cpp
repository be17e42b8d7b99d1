#include "undo_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "safety/snapshot.h"
#include "safety/snapshot_reader.h"

namespace qor::dbtest {

namespace safety = companion::safety;

using headless::HeadlessForm;

std::string Name(NightRun run) {
    switch (run) {
        case NightRun::NewRates: return "NewRates";
        case NightRun::Restore: return "Restore";
        case NightRun::Items: return "Items";
    }
    return "?";
}

void UndoRig::SetUp() {
    ASSERT_NO_FATAL_FAILURE(ProcedureTest::SetUp());
    config = files.Write("standin.conf", "connection = " + ConfigFor(kDatabase).connection + "\n").string();
    snapshotPath = (files.path() / "before.json").string();
    rig.WriteSettings(
        "[NEWVATSNORMAL]\r\nVatHigh=23\r\nVatLow=13\r\nVatVLow=6\r\n"
        "[NEWVATSREDUCED]\r\nVatHigh=16\r\nVatLow=9\r\nVatVLow=4\r\n");
}

std::string UndoRig::JournalPath() const { return (rig.folder.path() / journal::kJournalFileName).string(); }

std::vector<JsonValue> UndoRig::Journal() const {
    std::vector<JsonValue> runs;
    for (JsonValue& record : JournalRecords(JournalPath()))
        if (record["procedure"].text() != "snapshot") runs.push_back(std::move(record));
    return runs;
}

void UndoRig::Sql(const std::string& statement) { RunClient(kDatabase, statement); }

void UndoRig::TakeSnapshot() {
    const ProcessResult taken =
        RunQorvat({"snapshot", "--config", config, "--out", snapshotPath, "--journal", JournalPath()});
    ASSERT_EQ(taken.exitCode, 0) << taken.out << taken.err;
    atSnapshot = CaptureHostTables(*Connect());
}

int UndoRig::Run(NightRun run) {
    // A snapshot's record takes no run number.
    const auto runRecords = [&] {
        const std::vector<std::string> lines = rig.JournalLines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("\"procedure\":\"snapshot\"") == std::string::npos;
        }));
    };
    const std::size_t recordsBefore = runRecords();
    switch (run) {
        case NightRun::NewRates:
            rig.forms.WhenShown("NewVATApplyFrm", [](HeadlessForm& f) {
                EXPECT_TRUE(f.UserChoose("IDC_NEW_NORMAL", 10));
                EXPECT_TRUE(f.UserChoose("IDC_NEW_REDUCED", 11));
                EXPECT_TRUE(f.UserClick("ID_EXECUTE"));
                f.UserClick("ID_CANCEL");
            });
            EXPECT_EQ(rig.entry.NewVATApply(session), 0);
            break;
        case NightRun::Restore:
            rig.forms.WhenShown("IDD_MAINFORM", [](HeadlessForm& f) {
                EXPECT_TRUE(f.UserClick("ID_EXECUTE"));
                f.UserClick("ID_CANCEL");
            });
            EXPECT_EQ(rig.entry.ERPDoActions(session), 0);
            break;
        case NightRun::Items:
            // The group ΟΜ-ΓΑΛ with its members of category 1, and the loose item 101, to 3.
            Reconnect([](standin::StandinConfig& c) {
                c.selectedKeys = "1,101";
                c.selectedCount = 2;
            });
            rig.forms.WhenShown("UpdateVATCategFrm", [](HeadlessForm& f) {
                EXPECT_TRUE(f.UserChoose("cmbNewVATCateg", 3));
                EXPECT_TRUE(f.UserClick("cmdVATCategChange"));
            });
            EXPECT_EQ(rig.entry.UpdateVATCateg(session, session->Selection(), nullptr), 0);
            break;
    }
    EXPECT_TRUE(Failed().empty());
    EXPECT_EQ(runRecords(), recordsBefore + 1) << "one record for the run";
    return static_cast<int>(recordsBefore) + 1;
}

ProcessResult UndoRig::Check(std::optional<int> run) {
    std::vector<std::string> words{"check", "--before", snapshotPath, "--journal", JournalPath(), "--config", config,
                                   "--out", (files.path() / "report.html").string()};
    if (run) words.insert(words.end(), {"--run", std::to_string(*run)});
    return RunQorvat(words);
}

std::vector<std::string> UndoRig::UndoWords(const std::string& mode, int run) const {
    return {mode, "undo", "--before", snapshotPath, "--run", std::to_string(run),
            "--journal", JournalPath(), "--config", config};
}

ProcessResult UndoRig::Undo(const std::string& mode, int run) { return RunQorvat(UndoWords(mode, run)); }

std::unique_ptr<ChildProcess> UndoRig::StartUndo(const std::string& mode, int run) {
    std::vector<std::string> arguments{QORVAT_PATH};
    for (std::string& word : UndoWords(mode, run)) arguments.push_back(std::move(word));
    // No terminal answers the question before a run: the test says yes up front.
    if (mode == "run") arguments.push_back("--yes");
    return std::make_unique<ChildProcess>(QORVAT_PATH, arguments);
}

std::map<std::string, std::string> UndoRig::ChecksumsNow() {
    const safety::Snapshot snapshot = safety::LoadSnapshot(snapshotPath);
    return safety::ReadChecksums(*Connect(), snapshot.KeyColumns());
}

std::map<std::string, std::string> UndoRig::SnapshotChecksums() const {
    return safety::LoadSnapshot(snapshotPath).checksums;
}

}  // namespace qor::dbtest
