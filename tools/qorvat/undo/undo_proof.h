// The undo proves its result before it commits: inside its own unit of
// work, the books read again must be the snapshot's wherever the undo put
// them back, and the server's checksum the snapshot's wherever nothing but
// the run changed a table. A hand-edited snapshot cannot match that checksum.
// The large tables are proven as their rows pass, range by range, and never
// held.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "safety/check/checked_run.h"
#include "safety/read/row_sink.h"
#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::undo {

// What of one table does not bear the undo out, as the rows are set beside
// the snapshot's in its order.
class TableProof {
public:
    // was: the snapshot's rows; check: the check of the run the undo takes
    // back, whose rows changed since are left out of the proof.
    TableProof(const safety::TableRows& was, const safety::CheckedRun& check);

    // The snapshot's row at `at`, found now with this category and digest.
    void Found(std::size_t at, const safety::Category& now, const safety::Digest* digest);
    // The same of a table kept in full, with its row then and now (none
    // where there is no such row).
    void FoundInFull(std::size_t at, const safety::Category& now, const safety::FullRow* then,
                     const safety::FullRow* is);
    void Gone(std::size_t at);
    // Each shortfall names the table and the keys; checksumsNow: the
    // server's, as the undo leaves the books.
    void Finish(const safety::Snapshot& before, const std::map<std::string, std::string>& checksumsNow,
                std::vector<std::string>& shortfalls) const;

private:
    // The first keys of a kind, to name, and how many there are.
    struct Keys {
        std::vector<safety::Key> first;
        std::size_t count = 0;
        void Add(const safety::TableRows& was, std::size_t at);
        std::string Listed() const;
    };
    bool ChangedSince(std::size_t at);

    const safety::TableRows& was_;
    // The snapshot's places of the rows changed since, rising; next_ the first not passed.
    std::vector<std::size_t> changedSince_;
    std::size_t next_ = 0;
    bool untouchedSince_ = true;
    Keys wrongCategory_, wrongDigest_, wrongRow_;
};

// The large tables proven as they are read (SnapshotOptions::sink).
class ProvenAsRead final : public safety::RowSink {
public:
    ProvenAsRead(const safety::Snapshot& before, const safety::CheckedRun& check) : before_(before), check_(check) {}
    bool Takes(const safety::TableRows& table) override;
    void Take(int64_t key, const safety::Category& category, const safety::Digest& digest) override;
    void End() override;
    // Table -> its proof, of the tables taken and read to their end.
    std::map<std::string, TableProof>& Proven() { return proven_; }

private:
    const safety::Snapshot& before_;
    const safety::CheckedRun& check_;
    const safety::TableRows* was_ = nullptr;
    std::optional<TableProof> proof_;
    std::size_t next_ = 0;
    std::map<std::string, TableProof> proven_;
};

// What does not bear the undo out, each naming the table and the keys; empty
// when it holds. now: the books as the undo leaves them, read in its unit
// of work; proven: the tables whose rows were proven as they passed, which
// now does not hold.
std::vector<std::string> UndoShortfalls(const safety::Snapshot& before, const safety::CheckedRun& check,
                                        const safety::Snapshot& now,
                                        const std::map<std::string, TableProof>& proven = {});

}  // namespace qor::qorvat::undo
