// The keys of the rows an undo statement puts back. Whole-number keys are
// written into its text: they come from the database, not from a user, but
// a key that is not a whole number never reaches a statement that way, and
// consecutive keys become one range, so that a run that moved a million
// documents is put back in a few statements of bounded length. The keys of
// a column of any other type are bound as parameters, as the server's text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "safety/read/server_forms.h"
#include "undo/key_list.h"

namespace qor::qorvat::undo {

// A key read back that is no whole number: the undo refuses rather than
// write it into a statement.
class NotAKey : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The key as a whole number: digits with an optional leading minus and
// nothing else. Throws NotAKey.
int64_t KeyOf(const std::string& text);

// A table or column name as it stands in a statement: letters, digits and
// underscores, not beginning with a digit. Throws NotAKey otherwise.
const std::string& CheckedName(const std::string& name);

// "AA in (1,4,9)", "AA between 10 and 2000", or both joined by "or", within
// parentheses: at most termsPerCondition terms (a range or a key) each, in
// ascending order of keys. The column name is the configured key column.
struct KeyCondition {
    std::string text;
    // How many keys it names: the rows the statement must touch.
    std::size_t keys = 0;
    // Bound to its '?' in order, the whole list as many times as repeats
    // says; none when the keys are written into the text.
    std::vector<std::string> parameters;
    int repeats = 1;
};
std::vector<KeyCondition> KeyConditions(const std::string& column, const KeyList& keys,
                                       std::size_t termsPerCondition = 500);
// The same, where a range may also span keys that no row of the category
// the statement takes its rows from holds: inCategory is every key of that
// category as the rows were read, in ascending order, the keys among them.
// Two keys are one range when no other row of that category lies between
// them, so a million documents scattered among others go back in a few
// ranges; a row another session writes into a range makes the statement
// touch more rows than it names, and the undo rolls back.
std::vector<KeyCondition> KeyConditions(const std::string& column, const KeyList& keys,
                                       const std::vector<int64_t>& inCategory, std::size_t termsPerCondition = 500);

// How one table's rows are named. By default its keys are whole numbers,
// which the undo works with as they are. A key column of another type
// (text, a decimal, a date) has its keys as the server's text: the undo
// numbers them by their place in byte order, and a number stands for its
// text alone, so '07' and '7' stay two rows.
class KeyNames {
public:
    KeyNames() = default;
    // The keys' texts, each once; they are put in byte order. bytes: the
    // column holds text, and a key is held to its bytes; false for a column
    // of decimals, whose values the server compares as it holds them ('7.5'
    // and the column's 7.50 are one key, and no text can fold two).
    explicit KeyNames(std::set<std::string> texts, bool bytes = true);

    bool AreTexts() const { return texts_ != nullptr; }
    bool ComparedAsBytes() const { return bytes_; }
    // The number the undo works with for a key as the server gave it; none
    // for a text it does not know. Throws NotAKey for a whole-number table's
    // key that is not a whole number as the server writes one.
    std::optional<int64_t> NumberOf(const std::string& text) const;
    // The key as the server has it: bound as it is.
    std::string TextOf(int64_t key) const;
    // The key for a message: a text within quotes, its own quotes doubled,
    // so that '07', '7' and a key holding a comma read apart.
    std::string Shown(int64_t key) const;

private:
    std::shared_ptr<const std::vector<std::string>> texts_;
    bool bytes_ = true;
};

// The rows of keys by their texts, bound as parameters and compared byte for
// byte in the server's own form; by whole numbers as above otherwise.
std::vector<KeyCondition> KeyConditions(const std::string& column, const KeyList& keys,
                                       const KeyNames& names, safety::ServerKind kind,
                                       std::size_t termsPerCondition = 500,
                                       const std::vector<int64_t>* inCategory = nullptr);

// Keys for a message: "1, 4, 9" or "1, 4, 9 ... (120 keys)" when there are many.
std::string ShownKeys(const std::set<int64_t>& keys, std::size_t shown = 20);
std::string ShownKeys(const std::set<int64_t>& keys, const KeyNames& names, std::size_t shown = 20);
// The same of keys already written as they are shown.
std::string ShownList(const std::vector<std::string>& keys, std::size_t shown = 20);

}  // namespace qor::qorvat::undo
