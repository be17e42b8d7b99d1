/*
 * Connects a procedure test to its database session and records what the run did, for the tests to
 * compare afterwards. An observer on the session adds each statement to ran, from which Failed
 * picks those with a nonzero status, while shown messages and journal records are turned into
 * plain lines. The observer belongs to one session, so it is set again whenever the session is
 * replaced and removed at the end.
 */
#include "procedure_rig.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/strict_journal.h"

namespace qor::dbtest {

std::vector<std::string> AddinRig::JournalLines() const {
    std::vector<std::string> lines;
    const std::filesystem::path journal = folder.path() / journal::kJournalFileName;
    // Whatever the test reads back, a reader that is not ours reads too.
    if (std::filesystem::exists(journal)) {
        EXPECT_EQ(qor::testing::StrictJournalFaults({journal}), "");
    }
    // Binary mode keeps the CR of each CR LF, so a returned line still ends in '\r'. A missing
    // journal gives an empty list.
    std::ifstream file(journal, std::ios::binary);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

void ProcedureTest::SetUp() {
    ASSERT_NO_FATAL_FAILURE(FreshDatabase::SetUp());
    session->SetStatementObserver([this](const standin::StatementRecord& r) { ran.push_back(r); });
}

void ProcedureTest::TearDown() {
    // Every script queued was played: a dialog that was never shown fails the test.
    EXPECT_EQ(rig.forms.pendingScripts(), 0u);
    // The session may be null here if SetUp stopped early.
    if (session) session->SetStatementObserver(nullptr);
}

void ProcedureTest::Reconnect(const std::function<void(standin::StandinConfig&)>& change) {
    standin::StandinConfig config = ConfigFor(kDatabase);
    change(config);
    session = standin::StandinSession::Connect(config);
    session->SetStatementObserver([this](const standin::StatementRecord& r) { ran.push_back(r); });
}

// Goes through RunClient and not the session, so arming a fault adds nothing to ran.
void ProcedureTest::ArmFault(const std::string& table, char event, const std::string& oldCat, int newCat) {
    RunClient(kDatabase, "insert into qor_fault (tbl, ev, old_cat, new_cat, vat_ctgr) values ('" + table + "', '" +
                             std::string(1, event) + "', " + oldCat + ", " + std::to_string(newCat) + ", NULL)");
}

std::vector<standin::StatementRecord> ProcedureTest::Failed() const {
    std::vector<standin::StatementRecord> failed;
    for (const auto& r : ran)
        if (r.status != 0) failed.push_back(r);
    return failed;
}

// For example, text "Done", title "Run" and flags 64 give "[Run|64] Done".
std::string Line(const std::string& text, const std::string& title, int flags) {
    return "[" + title + "|" + std::to_string(flags) + "] " + text;
}

std::vector<std::string> ProcedureTest::MessageLines() const {
    std::vector<std::string> lines;
    for (const ui::Message& m : rig.messages.shown()) lines.push_back(Line(m.text, m.shownTitle(), m.flags()));
    return lines;
}

}  // namespace qor::dbtest
