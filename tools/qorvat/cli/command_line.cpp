/*
 * Sorts a line into a command by its leading words, then can put it through that command's parser
 * just to see whether UsageError comes; the parsed request is dropped. The program branches on the
 * same KindOf, so both tell lines apart alike.
 */
#include "cli/command_line.h"

#include <string_view>

#include "base/invocation.h"
#include "procedure/confirmation.h"
#include "run_journal/journal_command.h"
#include "safety/commands/safety_arguments.h"
#include "undo/undo_request.h"

namespace qor::qorvat {

CommandKind KindOf(int argc, const char* const* argv) {
    if (argc == 0) return CommandKind::Usage;
    const std::string_view first = argv[0];
    // Counts only when alone: "--version x" falls through to the procedures' parser.
    if (argc == 1 && first == "--version") return CommandKind::Version;
    if (first == "journal") return CommandKind::Journal;
    if (first == "snapshot") return CommandKind::Snapshot;
    if (first == "check") return CommandKind::Check;
    // Taken out before the undo test, so that a --yes among the words does not hide an undo.
    const ConsentWords words = TakeYes(argc, argv);
    if (undo::IsUndoLine(static_cast<int>(words.rest.size()), words.rest.data())) return CommandKind::Undo;
    return CommandKind::Procedure;
}

void ParseCommandLine(int argc, const char* const* argv) {
    switch (KindOf(argc, argv)) {
        case CommandKind::Usage: throw UsageError("a bare qorvat only prints the usage");
        case CommandKind::Version: return;
        // These three parsers get the line after the command's own word; undo and procedures need
        // theirs whole, since plan or run is part of it.
        case CommandKind::Journal: ParseJournalArguments(argc - 1, argv + 1); return;
        case CommandKind::Snapshot: safety::ParseSnapshotArguments(argc - 1, argv + 1); return;
        case CommandKind::Check: safety::ParseCheckArguments(argc - 1, argv + 1); return;
        case CommandKind::Undo: {
            const ConsentWords words = TakeYesOfARun(argc, argv);
            undo::ParseUndoArguments(static_cast<int>(words.rest.size()), words.rest.data());
            return;
        }
        case CommandKind::Procedure: ParseArguments(argc, argv); return;
    }
}

}  // namespace qor::qorvat
