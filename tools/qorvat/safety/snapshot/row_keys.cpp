#include "safety/snapshot/row_keys.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string_view>

namespace qor::qorvat::safety {
namespace {

// "-12" and "007" are whole numbers; "" and "1e3" are not.
bool IsWholeNumber(std::string_view key) {
    const std::size_t start = !key.empty() && key[0] == '-' ? 1 : 0;
    if (key.size() == start) return false;
    for (std::size_t i = start; i < key.size(); ++i)
        if (key[i] < '0' || key[i] > '9') return false;
    return true;
}

// The digits of a whole number without its sign and leading zeros ("0" for zero).
std::string_view Magnitude(std::string_view key) {
    if (!key.empty() && key[0] == '-') key.remove_prefix(1);
    const std::size_t first = key.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view("0") : key.substr(first);
}

// Compares two whole numbers of any length without converting them; the
// comparator runs for every step of every map of keys, so it allocates nothing.
bool NumberLess(std::string_view a, std::string_view b) {
    const std::string_view da = Magnitude(a);
    const std::string_view db = Magnitude(b);
    const bool minusA = a[0] == '-' && da != "0";
    const bool minusB = b[0] == '-' && db != "0";
    if (minusA != minusB) return minusA;
    if (da == db) return a < b;  // 007 and 7: one order, so the map keeps both
    const bool magnitudeLess = da.size() != db.size() ? da.size() < db.size() : da < db;
    return minusA ? !magnitudeLess : magnitudeLess;
}

}  // namespace

bool KeyOrder::operator()(const Key& a, const Key& b) const {
    const bool numA = IsWholeNumber(a);
    const bool numB = IsWholeNumber(b);
    if (numA && numB) return NumberLess(a, b);
    if (numA != numB) return numA;
    return a < b;
}

std::string CategoryText(const Category& category) { return category ? std::to_string(*category) : "NULL"; }

bool SameColumnName(const std::string& name, const std::string& column) {
    return name.size() == column.size() && std::equal(name.begin(), name.end(), column.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

Cell CellOf(const FullRow& row, const std::string& column) {
    for (const auto& [name, cell] : row)
        if (SameColumnName(name, column)) return cell;
    return std::nullopt;
}

bool IsPlainName(const std::string& name) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (name.empty() || !letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

void SetColumn(FullRow& row, const std::string& column, const Cell& value) {
    for (auto& [name, cell] : row)
        if (SameColumnName(name, column)) {
            cell = value;
            return;
        }
    row[column] = value;
}

std::string NumberText(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(15) << value;
    return out.str();
}

}  // namespace qor::qorvat::safety
