/*
 * Adapts a host's data set and iterator objects to the core's model. The members common to both
 * live in one template over the model interface, and the iterator adds selection and transaction
 * calls. Each method wraps its arguments in Variants, calls the member by name and converts the
 * result, so a result that cannot be converted raises ValueTypeError.
 */
#include "host_adapters/dispatch_adapter.h"
#include "host_adapters/wide_text.h"

namespace qor::win32 {
namespace {

// The data set operations, shared by the iterator.
template <class Base>
class DataSetMembers : public Base, public DispatchAdapter {
public:
    using DispatchAdapter::DispatchAdapter;

    int16_t Fetch() override { return ResultInt16(caller().call(L"Fetch", {})); }
    int16_t AtEnd(int32_t reserved) override {
        const Variant arg = Variant::Int32(reserved);
        return ResultInt16(caller().call(L"AtEnd", {arg.get()}));
    }
    Value FieldValue(int32_t column) override {
        // The argument list holds only pointers, so the Variant needs a name to outlive the call.
        const Variant arg = Variant::Int32(column);
        const Variant result = caller().call(L"FieldValue", {arg.get()});
        return VariantToValue(*result.get());
    }
    std::shared_ptr<HostBusinessObject> BusinessObject() override {
        return objectResult<HostBusinessObject>(L"BusinessObject", {}, &AdaptBusinessObject);
    }
};

class DataSetAdapter : public DataSetMembers<HostDataSet> {
public:
    using DataSetMembers::DataSetMembers;
};

class IteratorAdapter : public DataSetMembers<HostIterator> {
public:
    using DataSetMembers::DataSetMembers;

    int32_t SelectedCount() override { return ResultInt32(caller().call(L"SelectedCount", {})); }
    // keys goes both ways: the host sees the current text and may put another BSTR in its place.
    int16_t SelectedKeys(int32_t which, std::string& keys) override {
        const Variant first = Variant::Int32(which);
        Bstr text = Bstr::FromUtf8(keys);
        VARIANT textRef;
        VariantInit(&textRef);
        // By reference, the VARIANT only points at the slot inside text. It owns nothing and needs
        // no VariantClear; text frees whichever BSTR the slot holds at the end.
        V_VT(&textRef) = VT_BSTR | VT_BYREF;
        V_BSTRREF(&textRef) = text.ref();
        const SHORT ok = ResultInt16(caller().call(L"SelectedKeys", {first.get(), &textRef}));
        // Copied back whatever ok says, but not reached when the call or the conversion throws, so
        // keys then keeps its old text.
        keys = text.utf8();
        return ok;
    }
    int32_t CommitWork() override { return ResultInt32OrZero(caller().call(L"CommitWork", {})); }
    int32_t RollbackWork() override { return ResultInt32OrZero(caller().call(L"RollbackWork", {})); }

private:
    // The add-in does not examine these results: a host that returns nothing is fine.
    static int32_t ResultInt32OrZero(const Variant& v) {
        // Only Empty is let through as 0; a Null result still fails the conversion and raises.
        return v.type() == VT_EMPTY ? 0 : ResultInt32(v);
    }
};

}  // namespace

std::shared_ptr<HostDataSet> AdaptDataSet(IDispatch* object) {
    if (!object) return nullptr;
    return std::make_shared<DataSetAdapter>(object);
}

std::shared_ptr<HostIterator> AdaptIterator(IDispatch* object) {
    if (!object) return nullptr;
    return std::make_shared<IteratorAdapter>(object);
}

}  // namespace qor::win32
