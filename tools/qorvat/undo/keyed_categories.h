// A table's rows for the undo's plan, key -> category, flat in the keys'
// order: a company's million documents at 24 bytes each, where a tree would
// take three times as much.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace qor::qorvat::undo {

using Category = std::optional<int64_t>;  // a NULL item VAT category is none

class KeyedCategories {
public:
    using value_type = std::pair<int64_t, Category>;
    using const_iterator = std::vector<value_type>::const_iterator;

    KeyedCategories() = default;
    KeyedCategories(std::initializer_list<value_type> rows) {
        for (const value_type& row : rows) (*this)[row.first] = row.second;
    }

    const_iterator begin() const { return rows_.begin(); }
    const_iterator end() const { return rows_.end(); }
    std::size_t size() const { return rows_.size(); }
    const_iterator find(int64_t key) const {
        const const_iterator at = LowerBound(key);
        return at != rows_.end() && at->first == key ? at : rows_.end();
    }
    std::size_t count(int64_t key) const { return find(key) != rows_.end() ? 1 : 0; }
    // The row's category, the row added in its place when there is none.
    Category& operator[](int64_t key) {
        if (rows_.empty() || rows_.back().first < key) return rows_.emplace_back(key, Category()).second;
        const auto at = rows_.begin() + (LowerBound(key) - rows_.cbegin());
        if (at != rows_.end() && at->first == key) return at->second;
        return rows_.insert(at, {key, Category()})->second;
    }
    void erase(int64_t key) {
        const const_iterator at = find(key);
        if (at != rows_.end()) rows_.erase(at);
    }
    bool operator==(const KeyedCategories&) const = default;

private:
    const_iterator LowerBound(int64_t key) const {
        return std::lower_bound(rows_.begin(), rows_.end(), key,
                                [](const value_type& row, int64_t k) { return row.first < k; });
    }
    std::vector<value_type> rows_;
};

}  // namespace qor::qorvat::undo
