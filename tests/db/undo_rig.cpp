/*
 * Drives one night's order for the undo tests: snapshot, a procedure through its dialog, then
 * check and undo as qorvat commands. Run reads the journal before and after the procedure, and the
 * run number it returns is what Check and Undo pass on. A test calls TakeSnapshot before Run, so
 * that atSnapshot holds the tables from before the change.
 */
#include "undo_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor::dbtest {

using headless::HeadlessForm;

// Without a default case a compiler can warn of an enumerator left out; "?" answers only a value
// outside the enum.
std::string Name(NightRun run) {
    switch (run) {
        case NightRun::NewRates: return "NewRates";
        case NightRun::Restore: return "Restore";
        case NightRun::Items: return "Items";
    }
    return "?";
}

// ProcedureTest is the first base, so it is built before the journal's path is read from rig for
// SafetyNetRig.
UndoRig::UndoRig()
    : SafetyNetRig(kDatabase, {"before.json", rig.folder.path() / journal::kJournalFileName, "report.html"}) {}

void UndoRig::SetUp() {
    ASSERT_NO_FATAL_FAILURE(ProcedureTest::SetUp());
    rig.WriteSettings(
        "[NEWVATSNORMAL]\r\nVatHigh=23\r\nVatLow=13\r\nVatVLow=6\r\n"
        "[NEWVATSREDUCED]\r\nVatHigh=16\r\nVatLow=9\r\nVatVLow=4\r\n");
}

void UndoRig::Sql(const std::string& statement) { RunClient(kDatabase, statement); }

void UndoRig::TakeSnapshot() {
    ASSERT_NO_FATAL_FAILURE(SafetyNetRig::TakeSnapshot());
    atSnapshot = CaptureHostTables(*Connect());
}

int UndoRig::Run(NightRun run) {
    // Journal() gives one entry for a run where RunLines() gives two, so each needs its own count
    // from before.
    const std::size_t runsBefore = Journal().size();
    const std::size_t linesBefore = RunLines().size();
    switch (run) {
        case NightRun::NewRates:
            // The answers are registered before the entry point is called, since the form is shown
            // during that call.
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
                // Counts the entries selected, the group and the loose item, not the group's
                // members.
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
    // Committed: that it began, before the commit, and its outcome; one run.
    EXPECT_EQ(RunLines().size(), linesBefore + 2) << "a begun record and the outcome's for the run";
    EXPECT_EQ(Journal().size(), runsBefore + 1) << "one run";
    // Numbers start at 1: with one run already in the journal this returns 2, even if an
    // expectation above failed.
    return static_cast<int>(runsBefore) + 1;
}

std::vector<std::string> UndoRig::RunLines() const {
    std::vector<std::string> lines = rig.JournalLines();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) {
                                   // Matches the exact text, with no space after the colon.
                                   return line.find("\"procedure\":\"snapshot\"") != std::string::npos;
                               }),
                lines.end());
    return lines;
}

ProcessResult UndoRig::Check(std::optional<int> run) {
    // Tests whether a number was given, not its value, so 0 would still be passed as --run 0.
    return RunQorvat(run ? CheckWords({"--run", std::to_string(*run)}) : CheckWords());
}

ProcessResult UndoRig::Undo(const std::string& mode, int run) { return RunQorvat(UndoWords(mode, run)); }

std::map<std::string, std::string> UndoRig::ChecksumsNow() { return ServerChecksums(*Connect()); }

}  // namespace qor::dbtest
