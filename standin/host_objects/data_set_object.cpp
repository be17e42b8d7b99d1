/*
 * Wraps data sets and iterators of the host model as IDispatch objects. Both kinds get their
 * common members from AddDataSetMembers, and an iterator adds selection and transaction members.
 * ExposeDataSet looks at the runtime type, so a caller that opened a data set may receive the
 * richer object. The member functions hold shared pointers, which keep the core object alive as
 * long as the exposed one.
 */
#include "standin/host_objects/exposed_objects.h"

namespace qor::win32 {
namespace {

// Each lambda copies the shared pointer, so the reference passed in need not outlive this call.
// AtEnd without an argument asks with 0.
void AddDataSetMembers(DispatchObject& object, const std::shared_ptr<HostDataSet>& dataSet) {
    object.add(L"Fetch", [dataSet](const Arguments&) { return Int16Result(dataSet->Fetch()); });
    object.add(L"AtEnd", [dataSet](const Arguments& args) {
        return Int16Result(dataSet->AtEnd(args.empty() ? 0 : IntegerArgument(args, 0)));
    });
    object.add(L"FieldValue",
               [dataSet](const Arguments& args) { return ValueToVariant(dataSet->FieldValue(IntegerArgument(args, 0))); });
    object.add(L"BusinessObject",
               [dataSet](const Arguments&) { return ObjectResult(ExposeBusinessObject(dataSet->BusinessObject())); });
}

}  // namespace

ComPtr<IDispatch> ExposeDataSet(std::shared_ptr<HostDataSet> dataSet) {
    if (!dataSet) return {};
    // A data set that is an iterator answers as one.
    if (auto iterator = std::dynamic_pointer_cast<HostIterator>(dataSet)) return ExposeIterator(std::move(iterator));
    auto object = DispatchObject::Create(L"QorHost.DataSet");
    AddDataSetMembers(*object.get(), dataSet);
    // The reference is handed over, not counted again: detach gives it up and Adopt takes it under
    // the interface type.
    return ComPtr<IDispatch>::Adopt(object.detach());
}

ComPtr<IDispatch> ExposeIterator(std::shared_ptr<HostIterator> iterator) {
    if (!iterator) return {};
    auto object = DispatchObject::Create(L"QorHost.Iterator");
    AddDataSetMembers(*object.get(), iterator);
    object->add(L"SelectedCount", [iterator](const Arguments&) { return Int32Result(iterator->SelectedCount()); });
    object->add(L"SelectedKeys", [iterator](const Arguments& args) {
        // Stays empty when the caller passes no second argument; the keys are then found but not
        // handed back.
        std::string keys;
        if (args.size() > 1) {
            // What the caller passed in is where the keys go; its old value is read too.
            const Value given = ValueArgument(args, 1);
            if (given.isText()) keys = given.asText();
        }
        // Without a first argument the core object is asked with -1.
        const int16_t ok = iterator->SelectedKeys(args.empty() ? -1 : IntegerArgument(args, 0), keys);
        // Written back whatever ok says, so the caller's variable then holds what the core object
        // left in keys.
        if (args.size() > 1) SetTextOut(args, 1, keys);
        return Int16Result(ok);
    });
    object->add(L"CommitWork", [iterator](const Arguments&) { return Int32Result(iterator->CommitWork()); });
    object->add(L"RollbackWork", [iterator](const Arguments&) { return Int32Result(iterator->RollbackWork()); });
    return ComPtr<IDispatch>::Adopt(object.detach());
}

ComPtr<IDispatch> ExposeSelection(std::shared_ptr<HostIterator> selection) { return ExposeIterator(std::move(selection)); }

}  // namespace qor::win32
