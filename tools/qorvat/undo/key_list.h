// Keys in rising order, each once, eight bytes a key: the rows a statement
// of the undo names, or a category holds when it is locked, run to hundreds
// of thousands, where a tree of them would take six times as much.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

namespace qor::qorvat::undo {

class KeyList {
public:
    using const_iterator = std::vector<int64_t>::const_iterator;

    KeyList() = default;
    KeyList(std::initializer_list<int64_t> keys) { insert(keys.begin(), keys.end()); }
    template <class Iterator>
    KeyList(Iterator first, Iterator last) {
        insert(first, last);
    }
    KeyList(const std::set<int64_t>& keys) : keys_(keys.begin(), keys.end()) {}

    // A key after every other one, as the rows are read, goes at the end.
    void insert(int64_t key) {
        if (keys_.empty() || keys_.back() < key) {
            keys_.push_back(key);
            return;
        }
        const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
        if (at == keys_.end() || *at != key) keys_.insert(at, key);
    }
    template <class Iterator>
    void insert(Iterator first, Iterator last) {
        for (; first != last; ++first) insert(*first);
    }

    std::size_t count(int64_t key) const { return std::binary_search(keys_.begin(), keys_.end(), key) ? 1 : 0; }
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    const_iterator begin() const { return keys_.begin(); }
    const_iterator end() const { return keys_.end(); }
    explicit operator std::set<int64_t>() const { return {keys_.begin(), keys_.end()}; }
    bool operator==(const KeyList&) const = default;
    bool operator==(const std::set<int64_t>& keys) const { return std::equal(begin(), end(), keys.begin(), keys.end()); }

private:
    std::vector<int64_t> keys_;
};

}  // namespace qor::qorvat::undo
