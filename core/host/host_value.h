// The variant-like value that crosses the host object model: what a COM
// VARIANT carries for this add-in, without any Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qor {

class Value;

// A one-dimensional array with its own lower bound, as a SAFEARRAY has.
struct ValueArray {
    int32_t lowerBound = 0;
    std::vector<Value> elements;

    int32_t upperBound() const;
};

// Raised when a value is read as something it does not hold (an array that
// is not an array, a number that is not a number). Distinct from HostFailure:
// the caller handed in the wrong thing, the host did not fail.
class ValueTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Value {
public:
    struct Empty {};
    struct Null {};
    using Array = std::shared_ptr<const ValueArray>;

    Value() = default;
    static Value null() { return Value(Null{}); }
    Value(int32_t v) : data_(static_cast<int64_t>(v)) {}
    Value(int64_t v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(bool v) : data_(v) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(ValueArray a) : data_(std::make_shared<const ValueArray>(std::move(a))) {}

    bool isEmpty() const { return std::holds_alternative<Empty>(data_); }
    bool isNull() const { return std::holds_alternative<Null>(data_); }
    bool isArray() const { return std::holds_alternative<Array>(data_); }
    bool isText() const { return std::holds_alternative<std::string>(data_); }
    bool isNumber() const {
        return std::holds_alternative<int64_t>(data_) || std::holds_alternative<double>(data_) ||
               std::holds_alternative<bool>(data_);
    }

    // Numeric reading: integers, doubles and booleans (true = -1, as the host
    // counts it). Anything else raises ValueTypeError.
    double asDouble() const;
    // Exact integer reading; a double must be integral. Raises ValueTypeError.
    int64_t asInteger() const;
    const std::string& asText() const;
    const ValueArray& asArray() const;

    // The alternative held (Empty, Null, int64_t, double, bool, std::string,
    // Array), for code that turns a value into another representation.
    template <class Visitor>
    decltype(auto) visit(Visitor&& visitor) const {
        return std::visit(std::forward<Visitor>(visitor), data_);
    }

private:
    explicit Value(Null n) : data_(n) {}
    std::variant<Empty, Null, int64_t, double, bool, std::string, Array> data_;
};

inline int32_t ValueArray::upperBound() const { return lowerBound + static_cast<int32_t>(elements.size()) - 1; }

// A one-element array with lower bound 0: the parameter block of ExecuteSql.
Value SingleParameter(Value v);

}  // namespace qor
