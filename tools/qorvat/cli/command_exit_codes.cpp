#include "cli/command_exit_codes.h"

#include <map>

#include "base/exit_codes.h"
#include "safety/check/check_verdict.h"

namespace qor::qorvat {
namespace {

const std::map<std::string, std::set<int>>& Codes() {
    // Every command's catch-all turns an unforeseen failure into 6.
    static const std::set<int> procedure{kExitDone,         kExitUsage,        kExitRefused,
                                         kExitFailed,       kExitConnection,   kExitHostFailure,
                                         kExitInterrupted,  kExitTerminated};
    static const std::map<std::string, std::set<int>> codes = [] {
        std::map<std::string, std::set<int>> c;
        c["plan"] = procedure;
        c["run"] = procedure;
        c["run"].insert(kExitDeclined);
        c["plan undo"] = c["plan"];
        c["run undo"] = c["run"];
        c["journal"] = {kExitDone, kExitUsage};
        c["snapshot"] = {kExitDone, kExitUsage, kExitFailed, kExitConnection, kExitHostFailure};
        c["check"] = {safety::kExitHolds,
                      safety::kExitDiffers,
                      kExitUsage,
                      kExitFailed,
                      kExitConnection,
                      kExitHostFailure,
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
    const auto found = Codes().find(command);
    return found == Codes().end() ? std::set<int>{} : found->second;
}

std::set<int> EveryExitCode() {
    std::set<int> all;
    for (const auto& [command, codes] : Codes()) all.insert(codes.begin(), codes.end());
    return all;
}

}  // namespace qor::qorvat
