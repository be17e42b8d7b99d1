#include "host_adapters/dispatch_adapter.h"

#include "host_adapters/wide_text.h"

namespace qor::win32 {

std::string DispatchAdapter::WideToUtf8Name(const std::wstring& name) { return WideToUtf8(name); }

int32_t DispatchAdapter::executeSql(const std::string& sql, const Value& parameters, int32_t& outValue) const {
    const Variant text = Variant::Text(sql);
    // Null, or the SAFEARRAY of VARIANT (lower bound 0) of the single '?'.
    const Variant block = ValueToVariant(parameters);
    // The third argument, a further host interface, is never used by the add-in.
    const Variant none = Variant::NullDispatch();
    LONG out = outValue;
    VARIANT outRef;
    VariantInit(&outRef);
    V_VT(&outRef) = VT_I4 | VT_BYREF;
    V_I4REF(&outRef) = &out;
    const LONG status = ResultInt32(caller().call(L"ExecuteSql", {text.get(), block.get(), none.get(), &outRef}));
    outValue = out;
    return status;
}

}  // namespace qor::win32
