#include "cli/commands.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/failure.h"
#include "base/invocation.h"
#include "base/platform.h"
#include "base/question_terminal.h"
#include "cli/command_line.h"
#include "cli/help.h"
#include "procedure/confirmation.h"
#include "procedure/driver.h"
#include "procedure/execution.h"
#include "run_journal/journal_command.h"
#include "run_journal/machine_journal.h"
#include "safety/commands/safety_commands.h"
#include "undo/undo_command.h"
#include "undo/undo_consent.h"
#include "undo/undo_request.h"

namespace qor::qorvat {
namespace {

using Run = std::function<int(std::ostream& out, std::ostream& err)>;

// A line read by its command: its help, or its run.
struct Parsed {
    std::optional<std::string> help;
    Run run;
};

struct Command {
    CommandKind kind;
    const char* word;  // as the hint names it: "qorvat WORD --help"
    // argv from the command's own word on; throws UsageError.
    std::function<Parsed(int argc, const char* const* argv)> parse;
};

// A run waits for a yes at a terminal, or has it on its line.
void RequireConsent(bool yes) {
    if (const std::string missing = MissingConsent(yes, StdinIsTerminal()); !missing.empty()) throw UsageError(missing);
}

Parsed ParseJournal(int argc, const char* const* argv) {
    const JournalRequest request = ParseJournalArguments(argc - 1, argv + 1);
    if (request.help) return {JournalHelpText(), {}};
    return {std::nullopt, [request](std::ostream& out, std::ostream& err) { return ShowJournal(request, out, err); }};
}

Parsed ParseSnapshot(int argc, const char* const* argv) {
    const safety::SnapshotRequest request = safety::ParseSnapshotArguments(argc - 1, argv + 1);
    if (request.help) return {safety::SnapshotHelpText(), {}};
    return {std::nullopt, [request](std::ostream& out, std::ostream& err) {
                journal::FileJournal journal = MachineJournal(
                    {std::filesystem::path(safety::SnapshotJournalPath(request))}, request.journal.empty());
                return safety::RunSnapshotCommand(request, journal, out, err);
            }};
}

Parsed ParseCheck(int argc, const char* const* argv) {
    const safety::CheckRequest request = safety::ParseCheckArguments(argc - 1, argv + 1);
    if (request.help) return {safety::CheckHelpText(), {}};
    return {std::nullopt, [request](std::ostream& out, std::ostream& err) {
                const journal::Stamp checker = MachineStamp();
                return safety::RunCheckCommand(request, checker.user + "@" + checker.computer, out, err);
            }};
}

// --yes belongs to the question, which is asked here, not to the undo's own line.
Parsed ParseUndo(int argc, const char* const* argv) {
    const ConsentWords words = TakeYesOfARun(argc, argv);
    const undo::UndoRequest request = undo::ParseUndoArguments(static_cast<int>(words.rest.size()), words.rest.data());
    if (request.help) return {undo::UndoHelpText(), {}};
    const bool yes = words.yes;
    return {std::nullopt, [request, yes](std::ostream& out, std::ostream& err) {
                if (request.mode == Mode::Run) RequireConsent(yes);
                const UndoConsent consent = [&](const safety::JournalRun& run, std::size_t statements,
                                                const std::function<bool()>& stopped) {
                    const std::string what = UndoPreview(run, statements);
                    if (request.mode == Mode::Plan) {
                        out << what;
                        return true;
                    }
                    // The person waits at the terminal, wherever standard output goes.
                    std::ostream& asked = yes ? err : QuestionOutput();
                    Confirmation confirmation(yes, asked, [&stopped] { return ReadStdinLine(stopped); });
                    if (confirmation.Ask(what) && !stopped()) return true;
                    asked << NotRunAtTheQuestion(stopped()) << "\n" << std::flush;
                    return false;
                };
                return undo::ExecuteUndo(request, out, err, consent);
            }};
}

Parsed ParseProcedure(int argc, const char* const* argv) {
    const Invocation invocation = ParseArguments(argc, argv);
    if (invocation.help) return {HelpText(invocation), {}};
    return {std::nullopt, [invocation](std::ostream& out, std::ostream& err) {
                if (invocation.mode == Mode::Run) RequireConsent(invocation.yes);
                return Execute(invocation, out, err);
            }};
}

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands{
        {CommandKind::Journal, "journal", ParseJournal},
        {CommandKind::Snapshot, "snapshot", ParseSnapshot},
        {CommandKind::Check, "check", ParseCheck},
        {CommandKind::Undo, "plan undo", ParseUndo},
        // A procedure's own help names its procedure; the hint names the top one.
        {CommandKind::Procedure, "", ParseProcedure},
    };
    return commands;
}

std::string Hint(const Command& command) {
    return std::string("(qorvat ") + command.word + (*command.word ? " " : "") + "--help tells how to use it)";
}

}  // namespace

int RunQorvat(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const CommandKind kind = KindOf(argc, argv);
    if (kind == CommandKind::Usage) {
        err << UsageText() << "(qorvat --help tells more)\n";
        return kExitUsage;
    }
    if (kind == CommandKind::Version) {
        out << VersionText();
        return kExitDone;
    }
    const Command* command = nullptr;
    for (const Command& c : Commands())
        if (c.kind == kind) command = &c;
    Parsed parsed;
    try {
        parsed = command->parse(argc, argv);
    } catch (const UsageError& failure) {
        // The line may hold a connection string, a stray word included.
        return Fail(err, kExitUsage, failure.what() + std::string("\n") + Hint(*command));
    }
    if (parsed.help) {
        out << *parsed.help;
        return kExitDone;
    }
    int code = kExitDone;
    try {
        code = parsed.run(out, err);
    } catch (const std::exception& failure) {
        return Fail(err, failure);
    }
    // What a command did is worth nothing to a script that cannot read it:
    // a full disk or a closed pipe under standard output is a failed write.
    errno = 0;
    out.flush();
    if (!out && code == kExitDone)
        return Fail(err, kExitWriteFailed,
                    std::string("the standard output cannot be written") + (errno != 0 ? ": " + std::string(std::strerror(errno)) : ""));
    return code;
}

}  // namespace qor::qorvat
