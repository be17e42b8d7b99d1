/*
 * Exposes the dictionary as a chain: the dictionary gives its fields, the fields give one
 * definition by name, and the definition gives its value list as text. Each step wraps its result
 * in a new object, and a null core object travels as a null pointer that ObjectResult turns into
 * Nothing.
 */
#include "standin/host_objects/exposed_objects.h"

namespace qor::win32 {

ComPtr<IDispatch> ExposeDictionary(std::shared_ptr<HostDictionary> dictionary) {
    if (!dictionary) return {};
    auto object = DispatchObject::Create(L"QorHost.Dictionary");
    object->add(L"Fields", [dictionary](const Arguments&) { return ObjectResult(ExposeFields(dictionary->Fields())); });
    return ComPtr<IDispatch>::Adopt(object.detach());
}

ComPtr<IDispatch> ExposeFields(std::shared_ptr<HostFields> fields) {
    if (!fields) return {};
    auto object = DispatchObject::Create(L"QorHost.Fields");
    // Fields("TradePerson.TaxCat") and Fields.Item(...): Nothing for an unknown name.
    const MemberFunction item = [fields](const Arguments& args) {
        return ObjectResult(ExposeFieldDef(fields->Item(TextArgument(args, 0))));
    };
    // The empty name makes this the default member, reached through DISPID_VALUE; the line below
    // gives the same function a numbered identifier.
    object->add(L"", item);
    object->add(L"Item", item);
    return ComPtr<IDispatch>::Adopt(object.detach());
}

ComPtr<IDispatch> ExposeFieldDef(std::shared_ptr<HostFieldDef> fieldDef) {
    if (!fieldDef) return {};
    auto object = DispatchObject::Create(L"QorHost.FieldDef");
    // Asked of the core object at each call, nothing is kept here.
    object->add(L"ValueList", [fieldDef](const Arguments&) { return Variant::Text(fieldDef->ValueList()); });
    return ComPtr<IDispatch>::Adopt(object.detach());
}

}  // namespace qor::win32
