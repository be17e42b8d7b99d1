/*
 * Sets the rows read after an undo beside the snapshot's and words every disagreement as a
 * shortfall. TableProof collects what is wrong with one table. ProvenAsRead feeds it while rows
 * stream past, UndoShortfalls from two snapshots held in memory, and UndoShortfalls finishes both
 * kinds, since the new checksums come with the second snapshot. The places of a table must be
 * handed over in rising order, because TableProof passes its changed rows with a cursor that never
 * turns back.
 */
#include "undo/undo_proof.h"

#include <algorithm>

namespace qor::qorvat::undo {
namespace {

constexpr std::size_t kShownKeys = 20;

const safety::KeyMap<safety::FullRow>* FullRowsOf(const safety::Snapshot& s, const std::string& table) {
    if (table == "InvVat") return &s.rateRows;
    if (table == "APMdlAcs") return &s.postingRows;
    return nullptr;
}

}  // namespace

// Stops storing keys at the limit but goes on counting, so a table with a great many wrong rows
// costs little memory.
void TableProof::Keys::Add(const safety::TableRows& was, std::size_t at) {
    if (first.size() < kShownKeys) first.push_back(was.rows.KeyAt(at));
    ++count;
}

// The number in brackets is the total, not the rest: 25 wrong rows give the first 20 keys and then
// " ... (25)".
std::string TableProof::Keys::Listed() const {
    std::string list;
    for (std::size_t i = 0; i < first.size(); ++i) list += (i ? ", " : "") + first[i];
    if (count > kShownKeys) list += " ... (" + std::to_string(count) + ")";
    return list;
}

// Keeps a reference to the snapshot's rows, so the snapshot must outlive the proof. Anything in
// leftOut already rules the checksum comparison out.
TableProof::TableProof(const safety::TableRows& was, const safety::CheckedRun& check)
    : was_(was), untouchedSince_(was.leftOut.empty()) {
    // Rows that changed since the snapshot, not by the run, stay as they are.
    if (const safety::TableComparison* compared = check.comparison.Table(was.table)) {
        for (const safety::RowDifference& d : compared->differences)
            if (d.bearing == safety::Bearing::ChangedSince)
                if (const std::optional<std::size_t> at = was.rows.Find(d.key)) changedSince_.push_back(*at);
        // ChangedSince walks these places forward only, so they must be sorted whatever order the
        // differences came in.
        std::sort(changedSince_.begin(), changedSince_.end());
        untouchedSince_ = untouchedSince_ && changedSince_.empty() && compared->later.empty();
    }
}

bool TableProof::ChangedSince(std::size_t at) {
    // The rows come in the snapshot's order, and so do the places.
    while (next_ < changedSince_.size() && changedSince_[next_] < at) ++next_;
    // The cursor stays on a match, so asking for the same place again gives the same answer. With
    // places 3 and 7, asking for 5 moves it on to 7, and 3 would then no longer be recognised.
    return next_ < changedSince_.size() && changedSince_[next_] == at;
}

// A row that is gone is listed with those in the wrong category; Finish words both alike.
void TableProof::Gone(std::size_t at) {
    if (!ChangedSince(at)) wrongCategory_.Add(was_, at);
}

// The category is judged first and ends the matter when wrong, so a row is counted in one list at
// most. A digest lacking on either side counts as a difference.
void TableProof::Found(std::size_t at, const safety::Category& now, const safety::Digest* digest) {
    if (ChangedSince(at)) return;
    if (now != was_.rows.CategoryAt(at)) {
        wrongCategory_.Add(was_, at);
        return;
    }
    if (was_.digested) {
        const safety::Digest* before = was_.rows.DigestAt(at);
        if (!before || !digest || *before != *digest) wrongDigest_.Add(was_, at);
    }
}

void TableProof::FoundInFull(std::size_t at, const safety::Category& now, const safety::FullRow* then,
                             const safety::FullRow* is) {
    if (ChangedSince(at)) return;
    if (now != was_.rows.CategoryAt(at)) {
        wrongCategory_.Add(was_, at);
        return;
    }
    // A full row lacking on either side is a shortfall, even when both are lacking: without the
    // two rows nothing is proven.
    if (!then || !is || *then != *is) wrongRow_.Add(was_, at);
}

void TableProof::Finish(const safety::Snapshot& before, const std::map<std::string, std::string>& checksumsNow,
                        std::vector<std::string>& shortfalls) const {
    const std::string& table = was_.table;
    if (wrongCategory_.count)
        shortfalls.push_back(table + ", rows not back in their snapshot category, keys " + wrongCategory_.Listed());
    if (wrongDigest_.count)
        shortfalls.push_back(table + ", rows whose other columns are not the snapshot's, keys " + wrongDigest_.Listed());
    if (wrongRow_.count)
        shortfalls.push_back(table + ", rows whose columns are not the snapshot's, keys " + wrongRow_.Listed());
    // Where nothing but the run changed the table, the server's own
    // checksum must be the snapshot's again.
    const auto sumBefore = before.checksums.find(table);
    // A table without a checksum in the snapshot is not judged by one. If the snapshot has one and
    // the server now gives none, that is a shortfall.
    const auto sumNow = checksumsNow.find(table);
    if (untouchedSince_ && sumBefore != before.checksums.end() &&
        (sumNow == checksumsNow.end() || sumNow->second != sumBefore->second))
        shortfalls.push_back(table + ": the server's checksum is " +
                             (sumNow == checksumsNow.end() ? std::string("not there") : sumNow->second) +
                             ", the snapshot's " + sumBefore->second);
}

// Take compares keys as numbers and has only digests to go by, so tables with other keys, or kept
// in full, are declined. A declined table gets no entry in proven_, and UndoShortfalls looks for
// it in the second snapshot instead.
bool ProvenAsRead::Takes(const safety::TableRows& table) {
    proof_.reset();
    was_ = before_.Table(table.table);
    if (!was_ || !table.rows.WholeKeys() || !was_->rows.WholeKeys() || was_->keyColumn != table.keyColumn ||
        FullRowsOf(before_, table.table))
        return false;
    proof_.emplace(*was_, check_);
    next_ = 0;
    return true;
}

// Merges two rising lists of keys, so rows must arrive by rising key. With 1, 2, 5 in the snapshot
// and 2, 3, 5 arriving, 2 marks 1 as gone and is compared, 3 is passed over, and 5 is compared.
void ProvenAsRead::Take(int64_t key, const safety::Category& category, const safety::Digest& digest) {
    const safety::RowSet& rows = was_->rows;
    while (next_ < rows.size() && rows.NumberAt(next_) < key) proof_->Gone(next_++);
    // A row the snapshot does not know was written since, and stays.
    if (next_ < rows.size() && rows.NumberAt(next_) == key) proof_->Found(next_++, category, &digest);
}

// Snapshot rows behind the last key that arrived are gone too; without this loop a table cut short
// at its end would pass.
void ProvenAsRead::End() {
    while (next_ < was_->rows.size()) proof_->Gone(next_++);
    // emplace keeps an existing entry, so the old proof is erased first and a table read twice is
    // judged by its last reading.
    proven_.erase(was_->table);
    proven_.emplace(was_->table, std::move(*proof_));
    proof_.reset();
}

std::vector<std::string> UndoShortfalls(const safety::Snapshot& before, const safety::CheckedRun& check,
                                        const safety::Snapshot& now, const std::map<std::string, TableProof>& proven) {
    std::vector<std::string> shortfalls;
    for (const safety::TableRows& was : before.tables) {
        if (const auto walked = proven.find(was.table); walked != proven.end()) {
            walked->second.Finish(before, now.checksums, shortfalls);
            continue;
        }
        const safety::TableRows* is = now.Table(was.table);
        if (!is) {
            shortfalls.push_back(was.table + " was not read again");
            continue;
        }
        TableProof proof(was, check);
        const auto* wasFull = FullRowsOf(before, was.table);
        const auto* isFull = FullRowsOf(now, was.table);
        was.rows.ForEachKey([&](std::size_t at, const safety::Key& key) {
            const std::optional<std::size_t> found = is->rows.Find(key);
            if (!found) {
                proof.Gone(at);
                return;
            }
            // Full rows are compared only when both snapshots keep them for this table; otherwise
            // the digests decide.
            if (!wasFull || !isFull) {
                proof.Found(at, is->rows.CategoryAt(*found), is->rows.DigestAt(*found));
                return;
            }
            const auto then = wasFull->find(key);
            const auto now = isFull->find(key);
            proof.FoundInFull(at, is->rows.CategoryAt(*found), then == wasFull->end() ? nullptr : &then->second,
                              now == isFull->end() ? nullptr : &now->second);
        });
        proof.Finish(before, now.checksums, shortfalls);
    }
    return shortfalls;
}

}  // namespace qor::qorvat::undo
