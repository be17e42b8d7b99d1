// VARIANT <-> qor::Value, and an owned VARIANT.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "host/host_value.h"

namespace qor::win32 {

// A VARIANT that clears itself. Move-only.
class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
    Variant& operator=(Variant&& other) noexcept;
    ~Variant() { VariantClear(&v_); }

    static Variant Int32(LONG value);
    static Variant Text(std::string_view utf8);
    static Variant NullDispatch();
    // An omitted optional argument.
    static Variant Missing();

    VARIANT* get() { return &v_; }
    const VARIANT* get() const { return &v_; }
    VARTYPE type() const { return V_VT(&v_); }
    // Hands the contents over to a caller's VARIANT, which must be empty or cleared.
    void moveInto(VARIANT* target);

private:
    VARIANT v_;
};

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
