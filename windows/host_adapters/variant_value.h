// VARIANT <-> qor::Value.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "host/host_value.h"
#include "host_adapters/variant.h"

namespace qor::win32 {

// A SAFEARRAY of VARIANT, lower bound 0, one dimension.
class SafeArrayOfVariants {
public:
    explicit SafeArrayOfVariants(const ValueArray& array);
    SafeArrayOfVariants(const SafeArrayOfVariants&) = delete;
    SafeArrayOfVariants& operator=(const SafeArrayOfVariants&) = delete;
    ~SafeArrayOfVariants();
    SAFEARRAY* release();

private:
    SAFEARRAY* array_ = nullptr;
};

// Follows VT_BYREF; a one-dimensional array of numbers, booleans, texts,
// dates, currency, decimals or variants becomes a ValueArray with its own
// lower bound, and an array of any other element type raises ValueTypeError
// before an element is read; objects raise ValueTypeError, except an object
// with a `length` and indexed members (a script array), which becomes an array.
Value VariantToValue(const VARIANT& v);

Variant ValueToVariant(const Value& value);

}  // namespace qor::win32
