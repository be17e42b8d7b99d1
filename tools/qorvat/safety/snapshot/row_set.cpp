/*
 * Keeps rows as parallel arrays indexed by place in key order: codes_ and, when present, digests_,
 * beside keys held either as runs_ or as texts_. A lookup turns a key into its place by binary
 * search, and the other methods read or change the arrays there. Inserting or erasing shifts later
 * places, so a place found earlier holds only until then. The last run's end is not stored but
 * taken from codes_.size(), so the order in which keys and codes change matters.
 */
#include "safety/snapshot/row_set.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "base/whole_number.h"

namespace qor::qorvat::safety {
namespace {

// Setting bit 0x20 folds 'A' to 'F' onto 'a' to 'f' ('A' is 0x41, 'a' is 0x61), so one range test
// serves both cases. Anything else gives -1.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// The key as the number the server wrote: "7", "-12", never "007" or "+7",
// which a whole-key table cannot hold.
std::optional<int64_t> ExactNumber(const Key& key) {
    // The number is printed back and compared: where "007" parses as 7 it prints as "7", differs,
    // and is refused.
    const std::optional<int64_t> number = WholeNumberOf<int64_t>(key);
    if (!number || std::to_string(*number) != key) return std::nullopt;
    return number;
}

// The limit is tested first, because previous + 1 would overflow a signed number at the greatest
// key.
bool Follows(int64_t key, int64_t previous) { return previous < std::numeric_limits<int64_t>::max() && key == previous + 1; }

}  // namespace

std::optional<Digest> DigestOfHex(std::string_view hex) {
    Digest digest{};
    if (hex.size() != digest.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The shift binds tighter than the or: "3f" gives 3 << 4 | 15, which is 63.
        digest[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return digest;
}

std::string HexOfDigest(const Digest& digest) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (const uint8_t byte : digest) {
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
    }
    return out;
}

// A code is a position in palette_. Entries are added at the end and never taken out, so codes
// already stored keep their meaning even when no row uses a category any more.
uint16_t RowSet::CodeOf(const Category& category) {
    const auto known = std::find(palette_.begin(), palette_.end(), category);
    if (known != palette_.end()) return static_cast<uint16_t>(known - palette_.begin());
    // With 65536 entries the positions 0 to 65535 are used up, and the next would not fit in 16
    // bits.
    if (palette_.size() > std::numeric_limits<uint16_t>::max())
        throw std::runtime_error("a table holds more than 65536 different categories");
    palette_.push_back(category);
    return static_cast<uint16_t>(palette_.size() - 1);
}

// Only the last run that starts at or before the key can hold it. With runs {10, 0} and {20, 3},
// key 12 has offset 2 of 3 and is at place 2; key 15 has offset 5 and falls in the gap.
std::optional<std::size_t> RowSet::FindNumber(int64_t key) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), key,
                                        [](int64_t k, const Run& run) { return k < run.first; });
    if (after == runs_.begin()) return std::nullopt;
    const Run& run = *(after - 1);
    const std::size_t end = after == runs_.end() ? codes_.size() : after->start;
    // Subtracted unsigned, since the distance between a very negative first key and a large one
    // can exceed int64_t.
    const uint64_t offset = static_cast<uint64_t>(key) - static_cast<uint64_t>(run.first);
    if (offset >= end - run.start) return std::nullopt;
    return run.start + static_cast<std::size_t>(offset);
}

std::size_t RowSet::PlaceOf(const Key& key) const {
    return static_cast<std::size_t>(std::lower_bound(texts_.begin(), texts_.end(), key, KeyOrder()) - texts_.begin());
}

std::optional<std::size_t> RowSet::Find(const Key& key) const {
    if (wholeKeys_) {
        const std::optional<int64_t> number = ExactNumber(key);
        return number ? FindNumber(*number) : std::nullopt;
    }
    const std::size_t at = PlaceOf(key);
    if (at < texts_.size() && texts_[at] == key) return at;
    return std::nullopt;
}

// The place must be below size() in a whole-key set. The first run then starts at 0, so there is a
// run before the one found.
int64_t RowSet::NumberAt(std::size_t at) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), at,
                                        [](std::size_t place, const Run& run) { return place < run.start; });
    const Run& run = *(after - 1);
    return run.first + static_cast<int64_t>(at - run.start);
}

Key RowSet::KeyAt(std::size_t at) const { return wholeKeys_ ? std::to_string(NumberAt(at)) : texts_[at]; }

void RowSet::InsertAt(std::size_t at, const Category& category, const std::optional<Digest>& digest) {
    // The digests stand beside every row or none: the first one given
    // gives the rows before it one of zeros.
    if (digest && digests_.size() < codes_.size()) digests_.resize(codes_.size(), Digest{});
    if (digest || !digests_.empty())
        digests_.insert(digests_.begin() + static_cast<std::ptrdiff_t>(at), digest.value_or(Digest{}));
    // The code goes in last: the padding above takes codes_.size() as the count of rows before
    // this one.
    codes_.insert(codes_.begin() + static_cast<std::ptrdiff_t>(at), CodeOf(category));
}

std::vector<int64_t> RowSet::Numbers() const {
    std::vector<int64_t> keys;
    keys.reserve(codes_.size());
    ForEachRange([&](const Range& range) {
        for (std::size_t i = 0; i < range.count; ++i) keys.push_back(range.first + static_cast<int64_t>(i));
    });
    return keys;
}

// The keys must be rising and distinct. 5, 6, 7, 10 become the runs {5, 0} and {10, 3}, each as
// long as it can be, which SameCategories relies on.
void RowSet::Refold(std::vector<int64_t> keys) {
    runs_.clear();
    for (std::size_t at = 0; at < keys.size(); ++at)
        if (at == 0 || !Follows(keys[at], keys[at - 1])) runs_.push_back({keys[at], at});
}

bool RowSet::InsertNumber(int64_t key, const Category& category, const std::optional<Digest>& digest) {
    // Insert and InsertNumber hand over to each other only for the other kind of key, so they
    // cannot call each other in a circle.
    if (!wholeKeys_) return Insert(std::to_string(key), category, digest);
    if (codes_.empty() || key > NumberAt(codes_.size() - 1)) {
        // The run is added before the row's code, while codes_.size() is still the new row's
        // place.
        if (codes_.empty() || !Follows(key, NumberAt(codes_.size() - 1))) runs_.push_back({key, codes_.size()});
        InsertAt(codes_.size(), category, digest);
        return true;
    }
    if (FindNumber(key)) return false;
    // A key in the middle costs time and memory in proportion to all rows, as each key is written
    // out and folded again. It may join two runs: 8 between 5-7 and 9-10 leaves one run from 5.
    std::vector<int64_t> keys = Numbers();
    const auto place = std::lower_bound(keys.begin(), keys.end(), key);
    // Taken before the insertion, which makes the iterator invalid.
    const std::size_t at = static_cast<std::size_t>(place - keys.begin());
    keys.insert(place, key);
    InsertAt(at, category, digest);
    Refold(std::move(keys));
    return true;
}

bool RowSet::Insert(const Key& key, const Category& category, const std::optional<Digest>& digest) {
    if (wholeKeys_) {
        const std::optional<int64_t> number = ExactNumber(key);
        if (!number) throw std::invalid_argument("the key \"" + key + "\" is no whole number as the server writes one");
        return InsertNumber(*number, category, digest);
    }
    const std::size_t at = PlaceOf(key);
    if (at < texts_.size() && texts_[at] == key) return false;
    texts_.insert(texts_.begin() + static_cast<std::ptrdiff_t>(at), key);
    InsertAt(at, category, digest);
    return true;
}

void RowSet::Set(const Key& key, const Category& category) {
    if (const std::optional<std::size_t> at = Find(key)) SetCategoryAt(*at, category);
    else Insert(key, category);
}

void RowSet::SetDigest(const Key& key, const Digest& digest) {
    const std::optional<std::size_t> at = Find(key);
    if (!at) throw std::out_of_range("no row " + key);
    SetDigestAt(*at, digest);
}

// The place must be that of an existing row. Rows without a digest so far get zeros, so that the
// array covers all rows.
void RowSet::SetDigestAt(std::size_t at, const Digest& digest) {
    if (digests_.size() < codes_.size()) digests_.resize(codes_.size(), Digest{});
    digests_[at] = digest;
}

bool RowSet::AppendRange(int64_t first, std::size_t count, const Category& category) {
    if (!wholeKeys_ || count == 0) return false;
    if (!codes_.empty() && first <= NumberAt(codes_.size() - 1)) return false;
    // A range that goes on from the last key needs no run of its own: after keys 1 to 3, appending
    // 2 keys from 4 only lengthens codes_.
    if (codes_.empty() || !Follows(first, NumberAt(codes_.size() - 1))) runs_.push_back({first, codes_.size()});
    codes_.insert(codes_.end(), count, CodeOf(category));
    if (!digests_.empty()) digests_.resize(codes_.size(), Digest{});
    return true;
}

bool RowSet::Erase(const Key& key) {
    const std::optional<std::size_t> at = Find(key);
    if (!at) return false;
    const auto place = static_cast<std::ptrdiff_t>(*at);
    if (wholeKeys_) {
        // The keys are unfolded before the code is erased, since the length of the last run
        // depends on codes_. Erasing 6 from 5 to 7 leaves the runs {5, 0} and {7, 1}.
        std::vector<int64_t> keys = Numbers();
        keys.erase(keys.begin() + place);
        Refold(std::move(keys));
    } else {
        texts_.erase(texts_.begin() + place);
    }
    codes_.erase(codes_.begin() + place);
    if (!digests_.empty()) digests_.erase(digests_.begin() + place);
    return true;
}

Category RowSet::At(const Key& key) const {
    const std::optional<std::size_t> at = Find(key);
    if (!at) throw std::out_of_range("no row " + key);
    return CategoryAt(*at);
}

bool RowSet::SameCategories(const RowSet& other) const {
    if (wholeKeys_ != other.wholeKeys_ || size() != other.size()) return false;
    // The runs are the longest there are, so the same keys make the same runs.
    const bool sameKeys = wholeKeys_ ? std::equal(runs_.begin(), runs_.end(), other.runs_.begin(), other.runs_.end(),
                                                  [](const Run& a, const Run& b) {
                                                      return a.first == b.first && a.start == b.start;
                                                  })
                                     : texts_ == other.texts_;
    if (!sameKeys) return false;
    // Categories are compared, not codes: each set numbers its palette in the order it met them,
    // so equal rows may carry different codes.
    for (std::size_t at = 0; at < size(); ++at)
        if (CategoryAt(at) != other.CategoryAt(at)) return false;
    return true;
}

RowSet RowSet::WithoutDigests() const {
    RowSet copy = *this;
    copy.digests_.clear();
    copy.digests_.shrink_to_fit();
    return copy;
}

}  // namespace qor::qorvat::safety
