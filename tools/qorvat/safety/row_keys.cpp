/*
 * Orders row keys so that whole numbers come first and by value, and finds a row's columns
 * whatever the case of their names. KeyOrder sends two whole numbers to NumberLess and compares
 * other texts byte by byte. CellOf and SetColumn share SameColumnName, so a cell set under one
 * spelling is found under another.
 */
#include "safety/row_keys.h"

#include <algorithm>
#include <cctype>

namespace qor::companion::safety {
namespace {

// "-12" and "007" are whole numbers; "" and "1e3" are not.
bool IsWholeNumber(const Key& key) {
    // A lone "-" has size 1 and start 1, so it fails the size test and counts as text.
    const std::size_t start = !key.empty() && key[0] == '-' ? 1 : 0;
    return key.size() > start &&
           std::all_of(key.begin() + static_cast<std::ptrdiff_t>(start), key.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Compares two whole numbers of any length without converting them.
bool NumberLess(const Key& a, const Key& b) {
    // Both keys must have passed IsWholeNumber, so neither is empty here.
    const bool negA = a[0] == '-';
    const bool negB = b[0] == '-';
    const auto digits = [](const Key& k, bool neg) {
        std::string d = k.substr(neg ? 1 : 0);
        // Leading zeros go, or the comparison by length would put 007 above 12. A key of zeros
        // alone becomes "0".
        const std::size_t first = d.find_first_not_of('0');
        return first == std::string::npos ? std::string("0") : d.substr(first);
    };
    const std::string da = digits(a, negA);
    const std::string db = digits(b, negB);
    const bool zeroA = da == "0";
    const bool zeroB = db == "0";
    // Minus zero counts as not negative, so "-0" and "0" meet as equals and are parted by their
    // text.
    const bool minusA = negA && !zeroA;
    const bool minusB = negB && !zeroB;
    if (minusA != minusB) return minusA;
    // Without leading zeros the longer number is the larger, and equal lengths compare as text: 9
    // is below 10 by length, 12 below 15 by digits.
    const bool magnitudeLess = da.size() != db.size() ? da.size() < db.size() : da < db;
    const bool magnitudeGreater = da.size() != db.size() ? da.size() > db.size() : da > db;
    if (da == db) return a < b;  // 007 and 7: one order, so the map keeps both
    // Below zero the larger magnitude is the smaller number: -12 comes before -5 because 12 is
    // greater than 5.
    return minusA ? magnitudeGreater : magnitudeLess;
}

}  // namespace

bool KeyOrder::operator()(const Key& a, const Key& b) const {
    const bool numA = IsWholeNumber(a);
    const bool numB = IsWholeNumber(b);
    if (numA && numB) return NumberLess(a, b);
    // Every whole number precedes every other text. Comparing a mixed pair as text could make the
    // order run in a circle, which a sorted map cannot work with.
    if (numA != numB) return numA;
    return a < b;
}

std::string CategoryText(const Category& category) { return category ? std::to_string(*category) : "NULL"; }

bool SameColumnName(const std::string& name, const std::string& column) {
    // The sizes are compared first because std::equal reads as many characters of column as name
    // has. The casts keep tolower from getting a negative value, which is undefined.
    return name.size() == column.size() && std::equal(name.begin(), name.end(), column.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

Cell CellOf(const FullRow& row, const std::string& column) {
    for (const auto& [name, cell] : row)
        if (SameColumnName(name, column)) return cell;
    // A column that is not in the row gives the same empty cell as one that holds NULL.
    return std::nullopt;
}

void SetColumn(FullRow& row, const std::string& column, const Cell& value) {
    // An existing column keeps its spelling and takes the new value; adding by the given spelling
    // at once could leave the row with two entries for one column.
    for (auto& [name, cell] : row)
        if (SameColumnName(name, column)) {
            cell = value;
            return;
        }
    row[column] = value;
}

}  // namespace qor::companion::safety
