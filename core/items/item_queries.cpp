#include "items/item_queries.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qor::items {

// Opens the query and moves to its first row; nullptr when there is none
// (the data set already released). The host is asked for the end flag even
// after a failed fetch: both answers decide, and the host sees both calls.
std::shared_ptr<HostDataSet> OpenFirstRow(HostSession& session, const std::string& sql) {
    std::shared_ptr<HostDataSet> rows = session.OpenQuery(sql, Value());
    const int16_t fetched = rows->Fetch();
    const int16_t atEnd = rows->AtEnd(0);
    if (fetched != 0 || atEnd != 0) return nullptr;
    return rows;
}

// A column read as a number. Some drivers hand every column over as text, so
// a text that holds a plain decimal number counts as that number.
std::optional<double> AsNumber(const Value& value) {
    if (value.isNumber()) return value.asDouble();
    if (!value.isText()) return std::nullopt;
    const std::string& text = value.asText();
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(' ');
    double number = 0;
    const char* const begin = text.data() + first;
    const char* const end = text.data() + last + 1;
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

// The count of distinct categories is more than one. A count that is no
// number (null, empty, a word) says nothing about the selection, so it
// stops the check instead of letting a mixed selection through.
bool MoreThanOne(const Value& count) {
    const std::optional<double> number = AsNumber(count);
    if (!number) throw ValueTypeError("the number of categories is not a number");
    return *number > 1;
}

// The shared category as a 16-bit code; nullopt for a null, a fraction or a
// number out of range, which no VAT category position can be.
std::optional<int16_t> AsCategoryCode(const Value& value) {
    const std::optional<double> number = AsNumber(value);
    if (!number || std::trunc(*number) != *number) return std::nullopt;
    if (*number < std::numeric_limits<int16_t>::min() || *number > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(*number);
}


}  // namespace qor::items
