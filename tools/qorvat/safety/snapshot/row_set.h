// The rows of one table as the safety net holds them: each row's key, its
// category and, for a digested table, the server's digest of its other
// columns. A company's books run to millions of rows, so nothing here is
// held per row as text when the keys are whole numbers: the keys stand in
// order, consecutive ones folded into runs, the categories as small indexes
// into the table's few codes, and the digests as 16 bytes each in one flat
// array. A table whose key column is not of an integer type keeps its keys
// as text ('07' and '7' stay two keys); such tables are small.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::safety {

// The server's MD5 of a row's other columns.
using Digest = std::array<uint8_t, 16>;
// 32 hex digits in either case; none for any other text.
std::optional<Digest> DigestOfHex(std::string_view hex);
std::string HexOfDigest(const Digest& digest);

class RowSet {
public:
    // wholeKeys: keys are whole numbers as the server writes them ("-12",
    // never "007"); otherwise they are texts, in KeyOrder.
    RowSet() = default;
    explicit RowSet(bool wholeKeys) : wholeKeys_(wholeKeys) {}

    bool WholeKeys() const { return wholeKeys_; }
    std::size_t size() const { return codes_.size(); }
    bool empty() const { return codes_.empty(); }
    bool HasDigests() const { return !digests_.empty(); }

    // The row's place in key order; none when there is no such key.
    std::optional<std::size_t> Find(const Key& key) const;
    // The same by a whole key, with no text made of it.
    std::optional<std::size_t> FindWhole(int64_t key) const { return wholeKeys_ ? FindNumber(key) : Find(std::to_string(key)); }
    bool Has(const Key& key) const { return Find(key).has_value(); }
    Key KeyAt(std::size_t at) const;
    // Whole keys only.
    int64_t NumberAt(std::size_t at) const;
    Category CategoryAt(std::size_t at) const { return palette_[codes_[at]]; }
    void SetCategoryAt(std::size_t at, const Category& category) { codes_[at] = CodeOf(category); }
    // nullptr where the rows carry no digests.
    const Digest* DigestAt(std::size_t at) const { return digests_.empty() ? nullptr : &digests_[at]; }

    // Adds a row; false (and nothing changed) when its key is there already.
    // Rows that come in key order, as every read gives them, are appended;
    // any other goes into its place. Throws std::invalid_argument for a
    // whole-key table's key that is not one.
    bool Insert(const Key& key, const Category& category, const std::optional<Digest>& digest = std::nullopt);
    // A whole key straight from the server's number.
    bool InsertNumber(int64_t key, const Category& category, const std::optional<Digest>& digest = std::nullopt);
    // Sets a row's category, adding the row when there is none.
    void Set(const Key& key, const Category& category);
    void SetDigest(const Key& key, const Digest& digest);
    void SetDigestAt(std::size_t at, const Digest& digest);
    // count keys from first, all of one category, after every key there is;
    // false (and nothing changed) when first is not past the last key.
    bool AppendRange(int64_t first, std::size_t count, const Category& category);
    bool Erase(const Key& key);
    // Throws std::out_of_range when there is no such row.
    Category At(const Key& key) const;

    // The same keys with the same categories, digests aside.
    bool SameCategories(const RowSet& other) const;
    // The same keys with the same categories and digests.
    bool operator==(const RowSet& other) const { return SameCategories(other) && digests_ == other.digests_; }
    // The keys and categories alone, for a state worked out from these rows.
    RowSet WithoutDigests() const;

    // Visits each row in key order: visit(std::size_t at, const Key& key).
    template <class Visit>
    void ForEachKey(Visit visit) const {
        if (!wholeKeys_) {
            for (std::size_t at = 0; at < texts_.size(); ++at) visit(at, texts_[at]);
            return;
        }
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].start : codes_.size();
            for (std::size_t at = runs_[r].start; at < end; ++at)
                visit(at, std::to_string(runs_[r].first + static_cast<int64_t>(at - runs_[r].start)));
        }
    }

    // The runs of consecutive whole keys of one category: the file's form.
    struct Range {
        int64_t first = 0;
        std::size_t count = 0;
        std::size_t start = 0;  // the first row's place
        Category category;
    };
    template <class Visit>
    void ForEachRange(Visit visit) const {
        Range range;
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].start : codes_.size();
            for (std::size_t at = runs_[r].start; at < end; ++at) {
                const int64_t key = runs_[r].first + static_cast<int64_t>(at - runs_[r].start);
                if (range.count && key == range.first + static_cast<int64_t>(range.count) &&
                    codes_[at] == codes_[range.start]) {
                    ++range.count;
                    continue;
                }
                if (range.count) visit(range);
                range = {key, 1, at, palette_[codes_[at]]};
            }
        }
        if (range.count) visit(range);
    }

private:
    // Keys first, first + 1, ... from the row at `start` up to the next run's start.
    struct Run {
        int64_t first = 0;
        std::size_t start = 0;
    };
    uint16_t CodeOf(const Category& category);
    std::optional<std::size_t> FindNumber(int64_t key) const;
    std::size_t PlaceOf(const Key& key) const;  // where a text key goes
    void InsertAt(std::size_t at, const Category& category, const std::optional<Digest>& digest);
    void Refold(std::vector<int64_t> keys);
    std::vector<int64_t> Numbers() const;

    bool wholeKeys_ = false;
    std::vector<Run> runs_;
    std::vector<std::string> texts_;
    std::vector<uint16_t> codes_;
    std::vector<Category> palette_;
    std::vector<Digest> digests_;
};

}  // namespace qor::qorvat::safety
