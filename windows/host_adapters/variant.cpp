/*
 * Builds and moves owned VARIANTs for late-bound calls, keeping each content with exactly one
 * owner.
 */
#include "host_adapters/variant.h"

#include "host_adapters/wide_text.h"

namespace qor::win32 {

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        VariantClear(&v_);
        v_ = other.v_;
        // The source is emptied without being cleared, since its content now belongs here and must
        // be freed once.
        VariantInit(&other.v_);
    }
    return *this;
}

Variant Variant::Int32(LONG value) {
    Variant v;
    V_VT(v.get()) = VT_I4;
    V_I4(v.get()) = value;
    return v;
}

Variant Variant::Text(std::string_view utf8) {
    Variant v;
    // release gives up the BSTR, which VariantClear frees later.
    V_BSTR(v.get()) = Bstr::FromUtf8(utf8).release();
    V_VT(v.get()) = VT_BSTR;
    return v;
}

Variant Variant::NullDispatch() {
    Variant v;
    V_VT(v.get()) = VT_DISPATCH;
    V_DISPATCH(v.get()) = nullptr;
    return v;
}

Variant Variant::Missing() {
    Variant v;
    V_VT(v.get()) = VT_ERROR;
    V_ERROR(v.get()) = DISP_E_PARAMNOTFOUND;
    return v;
}

void Variant::moveInto(VARIANT* target) {
    *target = v_;
    // Ownership has moved to target, so the destructor must find nothing.
    VariantInit(&v_);
}

}  // namespace qor::win32
