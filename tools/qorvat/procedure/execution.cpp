/*
 * Turns a finished Execution into an exit code and a readable report. Both read the same fields,
 * and WriteReport asks ExitCode which stream the failure and message belong on, so those fields
 * must be final before either is called. The body lists inputs, reads, statements and totals per
 * table, and the outcome line closes it.
 */
#include "procedure/execution.h"

#include <map>
#include <vector>

#include "base/shown_number.h"
#include "base/terminal_text.h"
#include "engine/statuses.h"

namespace qor::qorvat {
namespace {

const char* DialectText(int32_t kind) {
    return kind == engine::kOracleDatabaseKind ? "Oracle forms" : "SQL Server forms";
}

}  // namespace

// The order of the tests matters because the states overlap. A stopped run also carries a failure
// text, and so does a failed connection, so both are tested before the failure. A stop while
// connecting therefore returns the stop code, not kExitConnection. The failure in turn outranks
// the verdict: the procedure may have reported Success before ending the unit threw.
int ExitCode(const Execution& e) {
    if (e.stopExitCode != 0) return e.stopExitCode;
    if (e.ending == Ending::ConnectionFailed) return kExitConnection;
    if (!e.failure.empty()) return kExitHostFailure;
    switch (e.outcome.verdict) {
        case Verdict::Success: return kExitDone;
        case Verdict::Refused: return kExitRefused;
        case Verdict::Failed: return kExitFailed;
    }
    return kExitFailed;
}

const char* EndingText(Ending ending) {
    switch (ending) {
        case Ending::Planned: return "rolled back (plan: nothing was changed)";
        case Ending::Committed: return "committed";
        case Ending::RolledBack: return "rolled back";
        case Ending::Refused: return "refused (nothing was run)";
        case Ending::ConnectionFailed: return "not connected (nothing was run)";
    }
    return "?";
}

// Empty when there is nothing to print. A plan that was refused or failed keeps its message.
std::string ShownMessage(const Execution& e) {
    // A plan that went through says so in its outcome line; the success text would claim a change.
    const bool planSucceeded = e.mode == Mode::Plan && e.outcome.verdict == Verdict::Success;
    return planSucceeded ? std::string() : e.outcome.message;
}

// With one stream for both, the failure and message appear in place, just before the settings and
// outcome lines.
void WriteReport(std::ostream& out, const Execution& e) { WriteReport(out, out, e); }

void WriteReport(std::ostream& out, std::ostream& problems, const Execution& e) {
    out << "qorvat " << (e.mode == Mode::Plan ? "plan " : "run ") << ProcedureName(e.procedure)
        << (e.offline ? " --offline" : "") << "\n";
    // Every text from outside (the line's words, the driver's, the books') is
    // escaped as it is printed; the program's own texts go as they are.
    const auto shown = [](const std::string& text) { return TerminalText(text); };
    out << "database: " << shown(e.database) << "\n";
    if (e.ending != Ending::ConnectionFailed)
        out << "database kind: " << e.databaseKind << " (" << DialectText(e.databaseKind) << ")\n";
    out << "inputs: " << e.inputs << (e.namesNotRead.empty() ? "" : " (" + e.namesNotRead + ")") << "\n";
    for (const ReadEntry& r : e.journal.reads()) out << "read: " << shown(r.sql) << "\n    -> " << shown(r.answer) << "\n";
    std::size_t n = 0;
    for (const StatementEntry& s : e.journal.statements()) {
        out << "[" << ++n << "] " << shown(s.sql) << "\n    " << shown(StatementDetails(s)) << "\n";
        // Notes are keyed from 0 while the printed numbers start at 1, and n has already been
        // raised here: statement [1] looks up key 0.
        if (const auto note = e.statementNotes.find(n - 1); note != e.statementNotes.end())
            out << "    (" << note->second << ")\n";
    }
    if (!e.journal.statements().empty()) {
        out << "rows per table:\n";
        for (const TableTotal& t : TableTotals(e.journal.statements())) {
            // A total that is not known is shown as a dash, so that it is not read as zero rows.
            out << "  " << shown(t.table) << ": " << Counted(t.statements, "statement", "statements") << ", "
                << (t.rowsKnown ? Counted(t.rows, "row", "rows") : std::string("- rows")) << "\n";
        }
    }
    // Only exit code kExitDone keeps the message on the report's own stream; a refusal, failure or
    // stop sends it to problems.
    std::ostream& why = ExitCode(e) == kExitDone ? out : problems;
    if (!e.failure.empty()) why << "failure: " << shown(e.failure) << "\n";
    if (const std::string message = ShownMessage(e); !message.empty()) why << shown(message) << "\n";
    if (!e.settingsWritten.empty()) out << "settings: wrote " << shown(e.settingsWritten) << "\n";
    // An offline plan reached no database: there was nothing to roll back.
    const bool ranNothing = e.offline && e.ending == Ending::Planned;
    // This line must stay last and keep its "outcome: " prefix: Finisher::Finish cuts the report
    // at the last such prefix to print the problems just before it. A refused offline plan still
    // takes its text from EndingText.
    out << "outcome: " << (ranNothing ? "not run (offline plan: no database was touched)" : EndingText(e.ending)) << "\n";
}

}  // namespace qor::qorvat
