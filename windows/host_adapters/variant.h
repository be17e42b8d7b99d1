// An owned VARIANT, the one type that every call through IDispatch passes.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string_view>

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

}  // namespace qor::win32
