/*
 * Finds the committed run that a snapshot file guards, by matching the file's SHA-256 with the
 * digests in the journal. RunGuardedBy walks the runs in journal order and pairs each recorded
 * digest with the next committed run; only then does it ask for the file's digest, which
 * FileSha256 can supply.
 */
#include "safety/check/snapshot_guard.h"

#include <filesystem>
#include <fstream>

#include "run_journal/journal_table.h"
#include "base/sha256.h"

namespace qor::qorvat::safety {
namespace {

std::string Text(const JsonValue& object, const char* name) {
    const JsonValue* value = object.isObject() ? object.find(name) : nullptr;
    return value && value->isText() ? value->text() : std::string();
}

std::string RecordedDigest(const JsonValue& record) {
    const JsonValue* inputs = record.find("inputs");
    const JsonValue* taken = inputs && inputs->isObject() ? inputs->find("snapshot") : nullptr;
    return taken ? Text(*taken, "sha256") : std::string();
}

bool CommittedRun(const JournalRun& r) {
    const std::string procedure = Text(r.record, "procedure");
    // A plan with "undo" in its name would pass the test below, so plans are turned away first.
    if (r.number == 0 || procedure.rfind("plan ", 0) == 0) return false;
    return (safety::KindOfProcedure(procedure) || safety::IsUndoProcedure(procedure)) &&
           Text(r.record, "outcome") == "committed";
}

}  // namespace

const JournalRun* RunGuardedBy(const std::vector<JournalRun>& runs,
                                       const std::function<std::optional<std::string>()>& fileSha256) {
    // Each recorded snapshot with the run it guards, the first committed one after it.
    std::vector<std::pair<std::string, const JournalRun*>> guards;
    std::vector<std::string> open;
    for (const JournalRun& r : runs) {
        if (r.number == 0 && IsSnapshotRecord(r.record)) {
            open.push_back(RecordedDigest(r.record));
        } else if (CommittedRun(r)) {
            // With snapshots A and B and then runs 1 and 2, both snapshots guard run 1; run 2 gets
            // none, as the list is emptied.
            for (std::string& digest : open) guards.emplace_back(std::move(digest), &r);
            open.clear();
        }
    }
    if (guards.empty()) return nullptr;
    const std::optional<std::string> digest = fileSha256();
    if (!digest) return nullptr;
    for (const auto& [recorded, run] : guards)
        if (recorded == *digest) return run;
    return nullptr;
}

std::optional<std::string> FileSha256(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 digest;
    std::string piece(1 << 16, '\0');
    // The last, short read fails yet leaves its count in gcount, so the tail is hashed as well.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
        digest.Update(std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())));
    if (in.bad()) return std::nullopt;
    return digest.HexDigest();
}

}  // namespace qor::qorvat::safety
