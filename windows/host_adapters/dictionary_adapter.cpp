/*
 * Adapts the chain from a dictionary to its fields and on to one field definition, each step
 * wrapping the object the previous one returned. A missing collection is a failure, while a
 * missing field is an ordinary null result.
 */
#include "host_adapters/dispatch_adapter.h"
#include "host_adapters/wide_text.h"

namespace qor::win32 {
namespace {

class DictionaryAdapter : public HostDictionary, public DispatchAdapter {
public:
    using DispatchAdapter::DispatchAdapter;
    std::shared_ptr<HostFields> Fields() override { return objectResult<HostFields>(L"Fields", {}, &AdaptFields); }
};

class FieldsAdapter : public HostFields, public DispatchAdapter {
public:
    using DispatchAdapter::DispatchAdapter;
    // The collection's default member, called with the field's name; Nothing for an unknown field.
    std::shared_ptr<HostFieldDef> Item(const std::string& fieldName) override {
        const Variant name = Variant::Text(fieldName);
        // ResultObject gives null for Nothing, Empty or Null. objectResult would throw there, so
        // it is not used for this lookup.
        const ComPtr<IDispatch> field = ResultObject(caller().callDefault({name.get()}));
        // AdaptFieldDef takes its own reference, so the local one may go at return.
        return field ? AdaptFieldDef(field.get()) : nullptr;
    }
};

class FieldDefAdapter : public HostFieldDef, public DispatchAdapter {
public:
    using DispatchAdapter::DispatchAdapter;
    std::string ValueList() override {
        const Variant result = caller().call(L"ValueList", {});
        Variant text;
        // Converts rather than checks the type: a number 5 becomes "5" and Empty becomes an empty
        // text, while Null cannot be converted and raises.
        if (FAILED(VariantChangeType(text.get(), const_cast<VARIANT*>(result.get()), 0, VT_BSTR)))
            throw ValueTypeError("the host's ValueList is not a text");
        // text still owns the BSTR here; the UTF-8 copy is made before it is cleared.
        return BstrToUtf8(V_BSTR(text.get()));
    }
};

}  // namespace

std::shared_ptr<HostDictionary> AdaptDictionary(IDispatch* object) {
    if (!object) return nullptr;
    return std::make_shared<DictionaryAdapter>(object);
}

std::shared_ptr<HostFields> AdaptFields(IDispatch* object) {
    if (!object) return nullptr;
    return std::make_shared<FieldsAdapter>(object);
}

std::shared_ptr<HostFieldDef> AdaptFieldDef(IDispatch* object) {
    if (!object) return nullptr;
    return std::make_shared<FieldDefAdapter>(object);
}

}  // namespace qor::win32
