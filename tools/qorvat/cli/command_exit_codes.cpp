/*
 * Keeps one table from a command's name to the exit codes it may end with, and answers both
 * lookups from it. The table is built once, on the first call, and handed out by const reference,
 * so a lookup cannot add to it. A code that a command newly returns has to be entered here as well
 * as in the help texts, which spell the numbers out by hand.
 */
#include "cli/command_exit_codes.h"

#include <map>

#include "base/exit_codes.h"
#include "safety/check/check_verdict.h"

namespace qor::qorvat {
namespace {

const std::map<std::string, std::set<int>>& Codes() {
    // Every command's catch-all turns an unforeseen failure into 6, and a
    // file it could not write (its output included) into 12.
    static const std::set<int> procedure{kExitDone,         kExitUsage,        kExitRefused,
                                         kExitFailed,       kExitConnection,   kExitHostFailure,
                                         kExitWriteFailed,  kExitInterrupted,  kExitTerminated};
    static const std::map<std::string, std::set<int>> codes = [] {
        std::map<std::string, std::set<int>> c;
        c["plan"] = procedure;
        c["run"] = procedure;
        c["run"].insert(kExitDeclined);
        c["plan undo"] = c["plan"];
        // Copied after kExitDeclined went into "run", so that the undo's set has it too: its
        // question can also be answered no.
        c["run undo"] = c["run"];
        c["journal"] = {kExitDone, kExitUsage, kExitWriteFailed};
        c["snapshot"] = {kExitDone, kExitUsage, kExitFailed, kExitConnection, kExitHostFailure, kExitWriteFailed};
        c["check"] = {safety::kExitHolds,
                      safety::kExitDiffers,
                      kExitUsage,
                      kExitFailed,
                      kExitConnection,
                      kExitHostFailure,
                      kExitWriteFailed,
                      safety::kExitHoldsWithChangesSince,
                      safety::kExitSnapshotShowsRunDone,
                      safety::kExitHoldsBarStatementItems,
                      safety::kExitHoldsOnCoveredColumns};
        return c;
    }();
    return codes;
}

}  // namespace

std::set<int> ExitCodesOf(const std::string& command) {
    // An unknown name must give an empty set, not an error, so the end iterator is tested before
    // it is read.
    const auto found = Codes().find(command);
    return found == Codes().end() ? std::set<int>{} : found->second;
}

std::set<int> EveryExitCode() {
    std::set<int> all;
    // The set drops repeats: kExitUsage stands under every command and comes out once.
    for (const auto& [command, codes] : Codes()) all.insert(codes.begin(), codes.end());
    return all;
}

}  // namespace qor::qorvat
