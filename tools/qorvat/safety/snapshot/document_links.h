// Each history row's document (HistDocHdSal.DocumentAA) by the row's key: a
// million of them at a large company, so whole-number documents are held as
// numbers beside the rows' compact keys, and only a site whose documents are
// named otherwise pays for texts.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "safety/snapshot/row_set.h"

namespace qor::qorvat::safety {

class DocumentLinks {
public:
    DocumentLinks() = default;
    explicit DocumentLinks(bool wholeKeys) : rows_(wholeKeys) {}

    std::size_t size() const { return rows_.size(); }
    bool WholeKeys() const { return rows_.WholeKeys(); }
    // Sets the row's document (none for NULL), adding the row when there is
    // none. Throws std::invalid_argument as RowSet::Insert does.
    void Set(const Key& key, const Cell& document);
    // The row's document; none where there is no such row or its document is NULL.
    Cell DocumentOf(const Key& key) const;
    // Visits each row in key order: visit(const Key& key, const Cell& document).
    template <class Visit>
    void ForEach(Visit visit) const {
        rows_.ForEachKey([&](std::size_t at, const Key& key) { visit(key, DocumentAt(at)); });
    }
    bool operator==(const DocumentLinks& other) const;

private:
    Cell DocumentAt(std::size_t at) const;

    RowSet rows_;
    // While every document is a whole number as the server writes it (or
    // NULL): the numbers, and which rows have none.
    std::vector<int64_t> numbers_;
    std::vector<bool> nulls_;
    // Once one is not: every document as text.
    std::optional<std::vector<Cell>> texts_;
};

}  // namespace qor::qorvat::safety
