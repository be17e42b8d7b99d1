// A table's rows for the undo's plan, key -> category, in the keys' order:
// a company's million documents held as the snapshot holds them, runs of
// consecutive keys and a two-byte code a row, where pairs would take 24
// bytes a row and a tree three times as much.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>

#include "safety/snapshot/row_set.h"

namespace qor::qorvat::undo {

using Category = std::optional<int64_t>;  // a NULL item VAT category is none

class KeyedCategories {
public:
    using value_type = std::pair<int64_t, Category>;

    class const_iterator {
    public:
        const_iterator(const safety::RowSet* rows, std::size_t at) : rows_(rows), at_(at) {}
        value_type operator*() const { return {rows_->NumberAt(at_), Widened(rows_->CategoryAt(at_))}; }
        const value_type* operator->() const {
            shown_ = **this;
            return &shown_;
        }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const safety::RowSet* rows_;
        std::size_t at_;
        mutable value_type shown_;
    };

    // A row's category to set, the row added in its place when there is none.
    class Slot {
    public:
        Slot(KeyedCategories& rows, int64_t key) : rows_(rows), key_(key) {}
        Slot& operator=(const Category& category) {
            rows_.Set(key_, category);
            return *this;
        }
        operator Category() const {
            const auto found = rows_.find(key_);
            return found == rows_.end() ? Category() : found->second;
        }

    private:
        KeyedCategories& rows_;
        int64_t key_;
    };

    KeyedCategories() = default;
    KeyedCategories(std::initializer_list<value_type> rows) {
        for (const value_type& row : rows) Set(row.first, row.second);
    }
    // The keys and categories of a table of whole keys, its digests aside.
    explicit KeyedCategories(const safety::RowSet& rows) : rows_(rows.WithoutDigests()) {}

    const_iterator begin() const { return {&rows_, 0}; }
    const_iterator end() const { return {&rows_, rows_.size()}; }
    std::size_t size() const { return rows_.size(); }
    const_iterator find(int64_t key) const {
        const std::optional<std::size_t> at = rows_.FindWhole(key);
        return at ? const_iterator(&rows_, *at) : end();
    }
    std::size_t count(int64_t key) const { return rows_.FindWhole(key) ? 1 : 0; }
    Slot operator[](int64_t key) { return {*this, key}; }
    void Set(int64_t key, const Category& category) {
        const safety::Category narrow = Narrowed(category);
        if (const std::optional<std::size_t> at = rows_.FindWhole(key)) rows_.SetCategoryAt(*at, narrow);
        else rows_.InsertNumber(key, narrow);
    }
    void erase(int64_t key) { rows_.Erase(std::to_string(key)); }
    bool operator==(const KeyedCategories& other) const { return rows_.SameCategories(other.rows_); }

private:
    static Category Widened(const safety::Category& category) {
        return category ? Category(*category) : std::nullopt;
    }
    static safety::Category Narrowed(const Category& category) {
        if (!category) return std::nullopt;
        if (*category < INT32_MIN || *category > INT32_MAX) throw std::out_of_range("a category code out of range");
        return static_cast<int32_t>(*category);
    }

    safety::RowSet rows_{true};
};

}  // namespace qor::qorvat::undo
