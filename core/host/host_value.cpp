/*
 * Reads the variant strictly: each accessor returns what is held or throws ValueTypeError, and
 * text is never parsed as a number.
 */
#include "host/host_value.h"

#include <cmath>

namespace qor {

double Value::asDouble() const {
    if (const auto* i = std::get_if<int64_t>(&data_)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&data_)) return *d;
    if (const auto* b = std::get_if<bool>(&data_)) return *b ? -1.0 : 0.0;
    throw ValueTypeError("value is not a number");
}

int64_t Value::asInteger() const {
    if (const auto* i = std::get_if<int64_t>(&data_)) return *i;
    if (const auto* b = std::get_if<bool>(&data_)) return *b ? -1 : 0;
    if (const auto* d = std::get_if<double>(&data_)) {
        // The limit lies just under 2^63, about 9.223e18, so the cast cannot overflow; 3.0 gives
        // 3, while 3.5 and NaN throw.
        if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) return static_cast<int64_t>(*d);
        throw ValueTypeError("value is not an integer");
    }
    throw ValueTypeError("value is not a number");
}

const std::string& Value::asText() const {
    if (const auto* s = std::get_if<std::string>(&data_)) return *s;
    throw ValueTypeError("value is not a text");
}

const ValueArray& Value::asArray() const {
    // The reference points into the shared array and stays valid while some Value still holds that
    // array.
    if (const auto* a = std::get_if<Array>(&data_)) return **a;
    throw ValueTypeError("value is not an array");
}

Value SingleParameter(Value v) {
    ValueArray block;
    block.lowerBound = 0;
    block.elements.push_back(std::move(v));
    return Value(std::move(block));
}

}  // namespace qor
