/*
 * Turns a finished undo into its exit code, its terminal report and its journal record, and words
 * the reasons for refusing one from the check's comparison. ExitOf is the shared judgement:
 * WriteUndoReport chooses the stream for the reasons by it, and RecordOf takes the status from it.
 * CheckRefusals puts the reasons of LaterRunsInTheWay before its own.
 */
#include "undo/undo_report.h"

#include <algorithm>
#include <tuple>

#include "base/redaction.h"
#include "base/shown_number.h"
#include "base/terminal_text.h"
#include "procedure/run_record_of.h"
#include "procedure/statement_log.h"
#include "run_journal/machine_journal.h"
#include "server/database_target.h"
#include "undo/key_condition.h"

namespace qor::qorvat::undo {

// The first condition that holds decides, so the order is the ranking. An explicit stop code beats
// everything, and a lost connection beats a raised failure. Refusal texts alone do not count: only
// the flags and the ending do.
int ExitOf(const UndoExecution& e) {
    if (e.stopExitCode != 0) return e.stopExitCode;
    if (e.ending == Ending::ConnectionFailed) return kExitConnection;
    if (!e.raised.empty()) return kExitHostFailure;
    if (!e.failed.empty()) return kExitFailed;
    if (e.unfit) return kExitUsage;
    if (e.unproven) return kExitRefused;
    if (e.ending == Ending::Refused) return kExitRefused;
    return kExitDone;
}

namespace {

const char* EndingText(const UndoExecution& e) {
    switch (e.ending) {
        case Ending::Planned: return "rolled back (plan: nothing was changed)";
        case Ending::Committed: return "committed";
        case Ending::RolledBack: return "rolled back (nothing was changed)";
        case Ending::Refused: return "refused (nothing was changed)";
        case Ending::ConnectionFailed: return "not connected (nothing was changed)";
    }
    return "?";
}

}  // namespace

// Gives one reason for each later run that may have written a differing row, and none for a run
// that touched no such row. Each run is tested alone, so a row that two runs may have written is
// counted under both.
std::vector<std::string> LaterRunsInTheWay(const safety::Comparison& comparison, int run,
                                           const std::vector<safety::LaterRun>& later) {
    std::vector<std::string> reasons;
    for (const safety::LaterRun& next : later) {
        // The rows it may have written, by table and category, in the order the check found them.
        std::vector<std::pair<std::string, std::size_t>> wrote;
        for (const safety::TableComparison& table : comparison.tables)
            for (const safety::RowDifference& d : table.differences) {
                if (!next.Touches(table.table, d.expected, d.found)) continue;
                // Names the category the row has now, or the expected one where none was found, so
                // that a vanished row still has a place to be counted under.
                const std::string where = table.table + ", category " + safety::CategoryText(d.found ? d.found : d.expected);
                // Searched in a vector rather than kept in a map, because a map would sort the
                // places and lose the order of the check.
                auto at = std::find_if(wrote.begin(), wrote.end(), [&](const auto& w) { return w.first == where; });
                if (at == wrote.end()) at = wrote.insert(wrote.end(), {where, 0});
                ++at->second;
            }
        if (wrote.empty()) continue;
        std::string rows;
        for (const auto& [where, count] : wrote)
            rows += (rows.empty() ? "" : "; ") + where + ": " + std::to_string(count) + (count == 1 ? " row" : " rows");
        // A run without a number (0) is shown as N, which the operator has to replace in the
        // suggested command, like ITS-SNAPSHOT.
        const std::string number = next.number ? std::to_string(next.number) : std::string("N");
        reasons.push_back(next.described + " came after run " + std::to_string(run) + " and wrote rows that differ (" +
                          rows + "): undo run " + number + " first, with the snapshot taken before it (qorvat plan undo --run " +
                          number + " --before ITS-SNAPSHOT), and then run " + std::to_string(run));
    }
    return reasons;
}

// Returns at least one reason whatever the comparison holds, so it is meant for a check that has
// already failed. Later runs come first, because they have to be undone before this one.
std::vector<std::string> CheckRefusals(const safety::Comparison& comparison, int run,
                                       const std::vector<safety::LaterRun>& later) {
    std::vector<std::string> reasons = LaterRunsInTheWay(comparison, run, later);
    const std::string head = "the check of run " + std::to_string(run) + " does not hold: ";
    for (const std::string& problem : comparison.problems) reasons.push_back(head + problem);
    for (const safety::TableComparison& table : comparison.tables) {
        // Keyed by kind, expected and found category, so rows with the same trouble share one
        // reason. Five rows found in category 4 where the run gives 7 make one line with five
        // keys.
        std::map<std::tuple<int, std::string, std::string>, std::vector<std::string>> groups;
        // Only differences that bear on the run's effect become reasons; rows changed since by
        // others do not speak against it here. A difference without a key is listed by its detail.
        for (const safety::RowDifference& d : table.differences)
            if (d.bearing == safety::Bearing::RunsEffect) groups[{static_cast<int>(d.kind), safety::CategoryText(d.expected), safety::CategoryText(d.found)}].push_back(
                d.key.empty() ? d.detail : d.key);
        for (const auto& [group, keys] : groups) {
            const auto& [kind, expected, found] = group;
            std::string what;
            switch (static_cast<safety::Mismatch>(kind)) {
                case safety::Mismatch::Category: what = "category " + found + " where the run gives " + expected; break;
                case safety::Mismatch::Missing: what = "category " + expected + ", rows of the snapshot that are gone"; break;
                case safety::Mismatch::Content: what = "category " + expected + ", columns that differ from the run's"; break;
                case safety::Mismatch::CopyMissing: what = "category " + expected + ", copies of the run that are not there"; break;
                case safety::Mismatch::Column: what = "category " + expected + ", other columns changed on rows the run moved"; break;
            }
            std::string list;
            // Names at most 20 keys and then the total: 23 keys end in " ... (23)".
            for (std::size_t i = 0; i < keys.size() && i < 20; ++i) list += (i ? ", " : "") + keys[i];
            if (keys.size() > 20) list += " ... (" + std::to_string(keys.size()) + ")";
            reasons.push_back(head + table.table + ", " + what + ", keys " + list);
        }
    }
    for (const safety::RateLine& rate : comparison.rates)
        if (rate.differs)
            reasons.push_back(head + "InvVat, category " + safety::CategoryText(rate.category) + ", VAT category " +
                              safety::CategoryText(rate.vatCategory) + ": the rate differs from the run's");
    // Reached when the comparison has nothing to name, for instance when its only differences are
    // rows changed since; a refusal without a reason would leave the operator with nothing to go
    // on.
    if (reasons.empty()) reasons.push_back(head + "the rows do not bear the record out");
    return reasons;
}

// The body and the outcome go to out in every case; only the reasons may go to problems. Parts the
// undo never reached, such as the check or the statements, are left out rather than shown empty.
void WriteUndoReport(std::ostream& out, std::ostream& problems, const UndoExecution& e) {
    out << "qorvat " << (e.mode == Mode::Plan ? "plan" : "run") << " undo\n";
    // What the journal, the books and the driver wrote reaches the terminal
    // escaped, as every other command of qorvat shows it.
    const auto shown = [](const std::string& text) { return TerminalText(text); };
    for (const std::string& record : e.passedOver)
        out << "passed over, made on another company: " << shown(record) << "\n";
    out << "database: " << shown(e.database) << "\n";
    if (e.undone.run > 0)
        out << "undoes: run " << e.undone.run << ", " << shown(e.undone.procedure) << ", " << shown(e.undone.time)
            << (e.undoneBy.empty() ? "" : ", " + shown(e.undoneBy)) << "\n";
    if (e.checkHolds)
        out << "check of the run: "
            << (!*e.checkHolds          ? "does not hold"
                : e.barStatementItems ? "holds but for the choice of the items, which the undo takes from --items"
                                      : "holds")
            << "\n";
    std::size_t n = 0;
    for (const StatementEntry& s : e.statements) out << "[" << ++n << "] " << shown(s.sql) << "\n    " << shown(StatementDetails(s)) << "\n";
    if (!e.statements.empty()) {
        out << "rows per table:\n";
        // The rows that are known, always as a number: a statement without
        // its count has failed, and the failure says so below.
        for (const TableTotal& t : TableTotals(e.statements))
            out << "  " << t.table << ": " << Counted(t.statements, "statement", "statements") << ", "
                << Counted(t.rows, "row", "rows") << "\n";
    }
    // Tables without an entry in names have whole-number keys, which a default KeyNames stands
    // for. The lookup uses count and at because e is const and operator[] would insert.
    for (const auto& [table, keys] : e.later)
        out << "written after the run, left as they are: " << shown(table) << " " << keys.size() << " (keys "
            << shown(ShownKeys(keys, e.names.count(table) ? e.names.at(table) : KeyNames())) << ")\n";
    for (const auto& [table, rows] : e.changedSince) {
        std::string list;
        for (std::size_t i = 0; i < rows.size() && i < 20; ++i) list += (i ? ", " : "") + rows[i];
        if (rows.size() > 20) list += " ... (" + std::to_string(rows.size()) + ")";
        out << "changed since the snapshot, not by the run, left as they are: " << shown(table) << " " << rows.size()
            << " (keys " << shown(list) << ")\n";
    }
    // Refusals can be there although the exit code is kExitDone, since ExitOf does not look at
    // them; they then belong to the normal output.
    std::ostream& why = ExitOf(e) == kExitDone ? out : problems;
    for (const std::string& reason : e.refusals) why << "refused: " << shown(reason) << "\n";
    if (!e.failed.empty()) why << "failed: " << shown(e.failed) << "\n";
    if (!e.raised.empty()) why << "failure: " << shown(e.raised) << "\n";
    out << "outcome: " << EndingText(e) << "\n";
}

// Builds the journal's record from the same execution the report shows. The texts go in unescaped,
// because escaping is done only where the report writes to the terminal.
journal::RunRecord RecordOf(const UndoExecution& e, const journal::Stamp& stamp) {
    journal::RunRecord record = StampedRecord(stamp, e.mode == Mode::Plan ? "plan undo" : "run undo");
    record.target = DataSourceOf(e.database);
    record.database = e.serverDatabase;
    record.server = e.server;
    // Left unset when no run was picked, so that the record does not claim to undo run 0.
    if (e.undone.run > 0) record.undoes = e.undone;
    record.statements = StatementRecordsOf(e.statements);
    record.outcome = OutcomeOf(e.ending);
    // Success is recorded as 0, whatever value kExitDone has.
    record.status = ExitOf(e) == kExitDone ? 0 : ExitOf(e);
    std::string detail;
    for (const std::string& reason : e.refusals) detail += (detail.empty() ? "" : "\n") + reason;
    // The gravest text wins: a failure replaces the joined refusals, and a raised failure below
    // replaces both.
    if (!e.failed.empty()) detail = e.failed;
    // A raised failure overrides the outcome taken from the ending, even a committed one, and
    // clears the status, so the record carries no exit code for an undo that was broken off.
    if (!e.raised.empty()) {
        record.outcome = journal::Outcome::Interrupted;
        record.status.reset();
        detail = e.raised;
    }
    record.detail = detail;
    return record;
}

}  // namespace qor::qorvat::undo
