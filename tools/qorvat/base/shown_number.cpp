#include "base/shown_number.h"

#include "settings/number_text.h"

namespace qor::qorvat {

// The add-in's own general format with a point: never an exponent, so that a
// settings rate the companion shows and then reads as a rate text (as the
// dialog does) stays the same number.
std::string FormatNumber(double value) { return settings::FormatGeneralNumber(value, settings::NumberFormat{}); }

}  // namespace qor::qorvat

namespace qor::qorvat {

std::string Counted(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace qor::qorvat
