#include "undo/undo_proof.h"

#include <map>
#include <set>

namespace qor::qorvat::undo {
namespace {

std::string Listed(const std::vector<safety::Key>& keys) {
    std::string list;
    for (std::size_t i = 0; i < keys.size() && i < 20; ++i) list += (i ? ", " : "") + keys[i];
    if (keys.size() > 20) list += " ... (" + std::to_string(keys.size()) + ")";
    return list;
}

const safety::KeyMap<safety::FullRow>* FullRowsOf(const safety::Snapshot& s, const std::string& table) {
    if (table == "InvVat") return &s.rateRows;
    if (table == "APMdlAcs") return &s.postingRows;
    return nullptr;
}

}  // namespace

std::vector<std::string> UndoShortfalls(const safety::Snapshot& before, const safety::RunCheck& check,
                                        const safety::Snapshot& now) {
    std::vector<std::string> shortfalls;
    for (const safety::TableRows& was : before.tables) {
        const safety::TableRows* is = now.Table(was.table);
        if (!is) {
            shortfalls.push_back(was.table + " was not read again");
            continue;
        }
        // Rows that changed since the snapshot, not by the run, stay as they are.
        std::set<safety::Key> changedSince;
        bool untouchedSince = was.leftOut.empty();
        if (const safety::TableComparison* compared = check.comparison.Table(was.table)) {
            for (const safety::RowDifference& d : compared->differences)
                if (d.bearing == safety::Bearing::ChangedSince) changedSince.insert(d.key);
            untouchedSince = untouchedSince && changedSince.empty() && compared->later.empty();
        }
        std::vector<safety::Key> wrongCategory, wrongDigest, wrongRow;
        const auto* wasFull = FullRowsOf(before, was.table);
        const auto* isFull = FullRowsOf(now, was.table);
        was.rows.ForEachKey([&](std::size_t at, const safety::Key& key) {
            if (changedSince.count(key)) return;
            const std::optional<std::size_t> found = is->rows.Find(key);
            if (!found || is->rows.CategoryAt(*found) != was.rows.CategoryAt(at)) {
                wrongCategory.push_back(key);
                return;
            }
            if (was.digested) {
                const safety::Digest* a = was.rows.DigestAt(at);
                const safety::Digest* b = is->rows.DigestAt(*found);
                if (!a || !b || *a != *b) wrongDigest.push_back(key);
            }
            if (wasFull && isFull) {
                const auto a = wasFull->find(key);
                const auto b = isFull->find(key);
                if (a == wasFull->end() || b == isFull->end() || a->second != b->second) wrongRow.push_back(key);
            }
        });
        if (!wrongCategory.empty())
            shortfalls.push_back(was.table + ", rows not back in their snapshot category, keys " + Listed(wrongCategory));
        if (!wrongDigest.empty())
            shortfalls.push_back(was.table + ", rows whose other columns are not the snapshot's, keys " + Listed(wrongDigest));
        if (!wrongRow.empty())
            shortfalls.push_back(was.table + ", rows whose columns are not the snapshot's, keys " + Listed(wrongRow));
        // Where nothing but the run changed the table, the server's own
        // checksum must be the snapshot's again.
        const auto sumBefore = before.checksums.find(was.table);
        const auto sumNow = now.checksums.find(was.table);
        if (untouchedSince && sumBefore != before.checksums.end() &&
            (sumNow == now.checksums.end() || sumNow->second != sumBefore->second))
            shortfalls.push_back(was.table + ": the server's checksum is " +
                                 (sumNow == now.checksums.end() ? std::string("not there") : sumNow->second) +
                                 ", the snapshot's " + sumBefore->second);
    }
    return shortfalls;
}

}  // namespace qor::qorvat::undo
