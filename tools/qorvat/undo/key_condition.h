// The keys of the rows an undo statement puts back, written into its text:
// they come from the database, not from a user, but a key that is not a
// whole number never reaches a statement. Consecutive keys become one range,
// so that a run that moved a million documents is put back in a few
// statements of bounded length.
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor::companion::undo {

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
};
std::vector<KeyCondition> KeyConditions(const std::string& column, const std::set<int64_t>& keys,
                                       std::size_t termsPerCondition = 500);

// Keys for a message: "1, 4, 9" or "1, 4, 9 ... (120 keys)" when there are many.
std::string ShownKeys(const std::set<int64_t>& keys, std::size_t shown = 20);

}  // namespace qor::companion::undo
