// qorvat: the changeover procedures of the add-in from the command line, on
// the stand-in host. See qorvat --help.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "driver.h"
#include "execution.h"
#include "help.h"
#include "invocation.h"
#include "journal_command.h"
#include "machine_journal.h"
#include "platform.h"
#include "redaction.h"
#include "safety/safety_commands.h"
#include "undo/undo_command.h"
#include "undo/undo_request.h"

// The first words choose the branch: journal, snapshot or check, an undo, and otherwise a plan or
// run of a procedure. Each branch parses its arguments before it acts, so a line that cannot be
// read ends with kExitUsage and nothing begun. What the chosen command returns becomes the exit
// code of the process.
int main(int argc, char** argv) {
    using namespace qor::companion;
    PrepareConsole();
    // The count is tested before argv[1] is read; a line with no words falls through to
    // ParseArguments.
    if (argc > 1 && std::string_view(argv[1]) == "journal") {
        try {
            // Skips the program's name and the command word, so that the parser sees only what
            // follows them.
            const JournalRequest request = ParseJournalArguments(argc - 2, argv + 2);
            if (request.help) {
                std::cout << JournalHelpText();
                return kExitDone;
            }
            return ShowJournal(request, std::cout, std::cerr);
        } catch (const UsageError& failure) {
            std::cerr << "qorvat: " << failure.what() << "\n(qorvat journal --help tells how to use it)\n";
            return kExitUsage;
        }
    }
    if (argc > 1 && (std::string_view(argv[1]) == "snapshot" || std::string_view(argv[1]) == "check")) {
        const bool snapshot = std::string_view(argv[1]) == "snapshot";
        try {
            if (snapshot) {
                const safety::SnapshotRequest request = safety::ParseSnapshotArguments(argc - 2, argv + 2);
                if (request.help) {
                    std::cout << safety::SnapshotHelpText();
                    return kExitDone;
                }
                // The flag says whether the line left the journal unnamed, so that the path is the
                // one SnapshotJournalPath gives without it.
                qor::journal::FileJournal journal =
                    MachineJournal({std::filesystem::path(safety::SnapshotJournalPath(request))}, request.journal.empty());
                return safety::RunSnapshotCommand(request, journal, std::cout, std::cerr);
            }
            const safety::CheckRequest request = safety::ParseCheckArguments(argc - 2, argv + 2);
            if (request.help) {
                std::cout << safety::CheckHelpText();
                return kExitDone;
            }
            // Taken only for its user and computer, which together name who ran the check.
            const qor::journal::Stamp checker = MachineStamp();
            return safety::RunCheckCommand(request, checker.user + "@" + checker.computer, std::cout, std::cerr);
        } catch (const UsageError& failure) {
            // The usage handler stands first, so that a mistyped line keeps its own exit code and
            // its hint at the help, even where its exception is a std::exception too.
            std::cerr << "qorvat: " << RedactPasswords(failure.what()) << "\n(qorvat " << argv[1]
                      << " --help tells how to use it)\n";
            return kExitUsage;
        } catch (const std::exception& failure) {
            std::cerr << "qorvat: " << RedactPasswords(failure.what()) << "\n";
            return kExitHostFailure;
        }
    }
    // Must come before ParseArguments, which would otherwise get the undo's line. Only the
    // program's name is skipped here, since the undo's words do not come first: the line reads
    // "qorvat plan undo".
    if (undo::IsUndoLine(argc - 1, argv + 1)) {
        // Declared outside the try, so that parsing and executing each have their own handlers and
        // exit codes.
        undo::UndoRequest request;
        try {
            request = undo::ParseUndoArguments(argc - 1, argv + 1);
        } catch (const UsageError& failure) {
            std::cerr << "qorvat: " << RedactPasswords(failure.what()) << "\n(qorvat plan undo --help tells how to use it)\n";
            return kExitUsage;
        }
        if (request.help) {
            std::cout << undo::UndoHelpText();
            return kExitDone;
        }
        try {
            return undo::ExecuteUndo(request, std::cout, std::cerr);
        } catch (const std::exception& failure) {
            std::cerr << "qorvat: " << RedactPasswords(failure.what()) << "\n";
            return kExitHostFailure;
        }
    }
    Invocation invocation;
    try {
        invocation = ParseArguments(argc - 1, argv + 1);
    } catch (const UsageError& failure) {
        // The line may hold a connection string, a stray word included.
        std::cerr << "qorvat: " << RedactPasswords(failure.what()) << "\n(qorvat --help tells how to use it)\n";
        return kExitUsage;
    }
    if (invocation.help) {
        std::cout << HelpText(invocation);
        return kExitDone;
    }
    // A failure that escapes the command is told in one line and ends with kExitHostFailure,
    // rather than ending the process by an uncaught exception.
    try {
        return Execute(invocation, std::cout, std::cerr);
    } catch (const std::exception& failure) {
        std::cerr << "qorvat: " << RedactPasswords(failure.what()) << "\n";
        return kExitHostFailure;
    }
}
