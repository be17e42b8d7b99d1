// How the safety net names rows and what it reads from them: a row's key as
// text, its tax category (or an item's VAT category), and a column's value.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace qor::qorvat::safety {

// A key as the server gives it, written as text, so that a table whose key
// column is not a number still has one.
using Key = std::string;

// Whole numbers in their numeric order, before any key that is not one;
// those in the order of their text.
struct KeyOrder {
    bool operator()(const Key& a, const Key& b) const;
};
using KeySet = std::set<Key, KeyOrder>;
template <class V>
using KeyMap = std::map<Key, V, KeyOrder>;

// A category code; none stands for NULL in the column.
using Category = std::optional<int32_t>;
std::string CategoryText(const Category& category);

// A column's value as text (numbers in their shortest exact form); none for NULL.
using Cell = std::optional<std::string>;
// A number as a cell holds it: 24, 6.5.
std::string NumberText(double value);
// One row in full: column name (as the server names it) -> value.
using FullRow = std::map<std::string, Cell>;
// The value of a column named without regard to letter case; none when the
// row has no such column or it holds NULL.
Cell CellOf(const FullRow& row, const std::string& column);
// Column names compare without regard to letter case, as the servers take them.
bool SameColumnName(const std::string& a, const std::string& b);
// Sets the column so named, in any letter case; adds it when the row has none.
void SetColumn(FullRow& row, const std::string& column, const Cell& value);
// A table or column name that may go into a statement as it is: ASCII
// letters, digits and '_', not beginning with a digit.
bool IsPlainName(const std::string& name);

// A table that carries a tax category, and the column that holds it.
struct TaxTable {
    const char* name;
    const char* categoryColumn;
};
// In the order in which the engine works through them.
inline constexpr std::array<TaxTable, 8> kTaxTables{{{"InvVat", "TaxCat"},
                                                     {"Client", "TaxCat"},
                                                     {"Supplier", "TaxCat"},
                                                     {"HistDocHdSal", "TaxCat"},
                                                     {"InvPrC", "TaxCat"},
                                                     {"DocHdSal", "TaxCat"},
                                                     {"APMdlAcs", "TaxCategory"},
                                                     {"DocHdPur", "TaxCat"}}};
// The items: their VAT category takes the place of the tax category.
inline constexpr TaxTable kItemTable{"material", "vatctgr"};
inline constexpr const char* kDefaultKeyColumn = "AA";

// The columns that the transfer's copies take over from the rows they copy;
// the key and the category are the copy's own.
inline constexpr std::array<const char*, 2> kRateCopyColumns{"VATCtgr", "VATVal"};
inline constexpr std::array<const char*, 4> kPostingCopyColumns{"PostModelID", "AccTypeAA", "AccModelID",
                                                                "AccountCode"};

}  // namespace qor::qorvat::safety
