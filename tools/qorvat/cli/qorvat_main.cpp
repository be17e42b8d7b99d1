// qorvat: the changeover procedures of the add-in from the command line, on
// the stand-in host. See qorvat --help.
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string_view>

#include "base/invocation.h"
#include "base/platform.h"
#include "base/question_terminal.h"
#include "base/redaction.h"
#include "base/terminal_text.h"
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

// Finds the command first, then handles each kind in a block that parses, answers --help, runs and
// returns, so what stands below the undo block is a procedure's line. Bad usage ends in kExitUsage
// with a hint at the right --help; results go to standard output, refusals and errors to standard
// error.
int main(int argc, char** argv) {
    using namespace qor::qorvat;
    // Comes before the first output, the usage included.
    PrepareConsole();
    const CommandKind kind = KindOf(argc - 1, argv + 1);
    // A bare line is an error, not a request for help, so its text goes to standard error.
    if (kind == CommandKind::Usage) {
        std::cerr << UsageText() << "(qorvat --help tells more)\n";
        return kExitUsage;
    }
    if (kind == CommandKind::Version) {
        std::cout << VersionText();
        return kExitDone;
    }
    if (kind == CommandKind::Journal) {
        try {
            // Two fewer than argc: the program's name and the word journal are both left out.
            const JournalRequest request = ParseJournalArguments(argc - 2, argv + 2);
            if (request.help) {
                std::cout << JournalHelpText();
                return kExitDone;
            }
            return ShowJournal(request, std::cout, std::cerr);
        } catch (const UsageError& failure) {
            std::cerr << "qorvat: " << TerminalText(failure.what()) << "\n(qorvat journal --help tells how to use it)\n";
            return kExitUsage;
        }
    }
    if (kind == CommandKind::Snapshot || kind == CommandKind::Check) {
        const bool snapshot = kind == CommandKind::Snapshot;
        try {
            if (snapshot) {
                const safety::SnapshotRequest request = safety::ParseSnapshotArguments(argc - 2, argv + 2);
                if (request.help) {
                    std::cout << safety::SnapshotHelpText();
                    return kExitDone;
                }
                // The second argument tells whether the path is the default one, the request
                // having named no journal.
                qor::journal::FileJournal journal =
                    MachineJournal({std::filesystem::path(safety::SnapshotJournalPath(request))}, request.journal.empty());
                return safety::RunSnapshotCommand(request, journal, std::cout, std::cerr);
            }
            const safety::CheckRequest request = safety::ParseCheckArguments(argc - 2, argv + 2);
            if (request.help) {
                std::cout << safety::CheckHelpText();
                return kExitDone;
            }
            // The check is given the user and computer it is made by, joined as user@computer.
            const qor::journal::Stamp checker = MachineStamp();
            return safety::RunCheckCommand(request, checker.user + "@" + checker.computer, std::cout, std::cerr);
        } catch (const UsageError& failure) {
            // argv[1] is exactly "snapshot" or "check" here, as KindOf compared it, so the hint
            // can repeat it unescaped.
            std::cerr << "qorvat: " << TerminalText(RedactPasswords(failure.what())) << "\n(qorvat " << argv[1]
                      << " --help tells how to use it)\n";
            return kExitUsage;
        } catch (const std::exception& failure) {
            std::cerr << "qorvat: " << TerminalText(RedactPasswords(failure.what())) << "\n";
            return kExitHostFailure;
        }
    }
    // --yes belongs to the question, which is asked here, not to the undo's own line.
    if (kind == CommandKind::Undo) {
        // Declared outside the try because the consent below refers to both until ExecuteUndo
        // returns.
        undo::UndoRequest request;
        ConsentWords words;
        try {
            words = TakeYesOfARun(argc - 1, argv + 1);
            request = undo::ParseUndoArguments(static_cast<int>(words.rest.size()), words.rest.data());
        } catch (const UsageError& failure) {
            std::cerr << "qorvat: " << TerminalText(RedactPasswords(failure.what())) << "\n(qorvat plan undo --help tells how to use it)\n";
            return kExitUsage;
        }
        if (request.help) {
            std::cout << undo::UndoHelpText();
            return kExitDone;
        }
        // Tested after --help, so help works from a script, and before ExecuteUndo, so a run that
        // nobody can confirm ends before any work. An empty text means that nothing is missing.
        if (request.mode == Mode::Run) {
            if (const std::string missing = MissingConsent(words.yes, StdinIsTerminal()); !missing.empty()) {
                std::cerr << "qorvat: " << missing << "\n";
                return kExitUsage;
            }
        }
        // Called back by ExecuteUndo with the run and the number of statements; true lets the undo
        // go on. It captures by reference, so it must not be kept beyond this block.
        const UndoConsent consent = [&](const safety::JournalRun& run, std::size_t statements,
                                        const std::function<bool()>& stopped) {
            const std::string what = UndoPreview(run, statements);
            // A plan only shows the preview, as a result on standard output, and goes on without a
            // question.
            if (request.mode == Mode::Plan) {
                std::cout << what;
                return true;
            }
            // The person waits at the terminal, wherever standard output goes.
            std::ostream& asked = words.yes ? std::cerr : QuestionOutput();
            Confirmation confirmation(words.yes, asked, [&stopped] { return ReadStdinLine(stopped); });
            // A yes does not count if a stop came in while the question stood; the text below then
            // tells a stop from a no.
            if (confirmation.Ask(what) && !stopped()) return true;
            asked << NotRunAtTheQuestion(stopped()) << "\n" << std::flush;
            return false;
        };
        try {
            return undo::ExecuteUndo(request, std::cout, std::cerr, consent);
        } catch (const std::exception& failure) {
            std::cerr << "qorvat: " << TerminalText(RedactPasswords(failure.what())) << "\n";
            return kExitHostFailure;
        }
    }
    Invocation invocation;
    try {
        invocation = ParseArguments(argc - 1, argv + 1);
    } catch (const UsageError& failure) {
        // The line may hold a connection string, a stray word included.
        std::cerr << "qorvat: " << TerminalText(RedactPasswords(failure.what())) << "\n(qorvat --help tells how to use it)\n";
        return kExitUsage;
    }
    if (invocation.help) {
        std::cout << HelpText(invocation);
        return kExitDone;
    }
    // Same order as for an undo: help first, then consent, then Execute.
    if (invocation.mode == Mode::Run) {
        if (const std::string missing = MissingConsent(invocation.yes, StdinIsTerminal()); !missing.empty()) {
            std::cerr << "qorvat: " << missing << "\n";
            return kExitUsage;
        }
    }
    // Execute gives its own exit code for the outcomes it knows; an exception that gets this far
    // counts as a host failure.
    try {
        return Execute(invocation, std::cout, std::cerr);
    } catch (const std::exception& failure) {
        std::cerr << "qorvat: " << TerminalText(RedactPasswords(failure.what())) << "\n";
        return kExitHostFailure;
    }
}
