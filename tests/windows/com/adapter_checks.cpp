// The host adapters on their own: the core's host model over IDispatch
// objects, with the arguments the host expects and its results converted.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "host_adapters/host_adapters.h"
#include "host_adapters/variant_value.h"
#include "host_adapters/wide_text.h"
#include "com/client_checks.h"
#include "com/fake_dispatch.h"

namespace qor::wintest {
namespace {

using win32::ComPtr;

// Makes a member that answers with a text. The text is captured by value, so the member may
// outlive the argument, and each call allocates a new BSTR, because the receiver of a result frees
// it.
Member ReturnsText(const std::wstring& text) {
    return [text](std::vector<VARIANT*>&, VARIANT* r, EXCEPINFO*) {
        V_VT(r) = VT_BSTR;
        V_BSTR(r) = SysAllocString(text.c_str());
        return S_OK;
    };
}

// What the fake OpenDataSet was given: the type of each argument in call order, the texts among
// them, and the error code of an argument passed as VT_ERROR.
struct Seen {
    std::vector<VARTYPE> types;
    std::vector<std::wstring> texts;
    HRESULT missing = S_OK;
};

// Builds the fake objects from the inside out, data set and field first and session last, then
// calls them through the adapter. The members capture seen and the fakes by reference, so these
// locals have to live until the last adapted call.
void CheckSessionArguments(Checks& checks) {
    Seen seen;
    auto dataSet = FakeDispatch::Create();
    dataSet->add(L"Fetch", Returns(0));
    auto fieldDef = FakeDispatch::Create();
    fieldDef->add(L"ValueList", ReturnsText(L"Κανονική,Μειωμένη"));
    auto fields = FakeDispatch::Create();
    fields->setDefault([&](std::vector<VARIANT*>& args, VARIANT* r, EXCEPINFO*) {
        // Accepts just one argument, a BSTR with the expected name. An argument passed in any
        // other form gives Nothing, and the value list check below then fails.
        const bool known = args.size() == 1 && V_VT(args[0]) == VT_BSTR &&
                           std::wstring(V_BSTR(args[0])) == L"TradePerson.TaxCat";
        V_VT(r) = VT_DISPATCH;
        V_DISPATCH(r) = known ? fieldDef.copyOut() : nullptr;
        return S_OK;
    });
    auto dictionary = FakeDispatch::Create();
    dictionary->add(L"Fields", ReturnsObject(fields.get()));
    auto session = FakeDispatch::Create();
    session->add(L"SessionLevel", Returns(503));
    session->add(L"IsAdmin", Returns(-1));
    session->add(L"DatabaseKind", Returns(30));
    session->add(L"OpenDataSet", [&](std::vector<VARIANT*>& args, VARIANT* r, EXCEPINFO*) {
        // The arguments arrive here in the order of the call, although IDispatch::Invoke itself
        // carries them reversed; the comparison of the texts depends on that.
        for (VARIANT* a : args) {
            seen.types.push_back(V_VT(a));
            if (V_VT(a) == VT_BSTR) seen.texts.push_back(V_BSTR(a));
            if (V_VT(a) == VT_ERROR) seen.missing = V_ERROR(a);
        }
        V_VT(r) = VT_DISPATCH;
        V_DISPATCH(r) = dataSet.copyOut();
        return S_OK;
    });
    session->add(L"OpenQuery", [](std::vector<VARIANT*>&, VARIANT* r, EXCEPINFO*) {
        V_VT(r) = VT_DISPATCH;
        V_DISPATCH(r) = nullptr;  // Nothing
        return S_OK;
    });
    session->add(L"Dictionary", ReturnsObject(dictionary.get()));
    session->add(L"ExecuteSql", [](std::vector<VARIANT*>& args, VARIANT* r, EXCEPINFO*) {
        // The 7 is stored only if the fourth argument is a 32-bit integer by reference. Passed by
        // value, the caller's variable would keep its 0.
        if (args.size() == 4 && V_VT(args[3]) == (VT_I4 | VT_BYREF)) *V_I4REF(args[3]) = 7;
        V_VT(r) = VT_I4;
        V_I4(r) = 0;
        return S_OK;
    });

    const auto adapted = win32::AdaptSession(session.get());
    const auto rows = adapted->OpenDataSet("IntRate", "", "1 = 0", "");
    // The empty texts have to travel as real empty strings, while the fifth argument is VT_ERROR
    // with DISP_E_PARAMNOTFOUND, the way Automation marks an optional argument as omitted. Testing
    // rows first keeps Fetch from being called on a null result.
    checks.expect(rows && rows->Fetch() == 0 && seen.texts == std::vector<std::wstring>{L"IntRate", L"", L"1 = 0", L""} &&
                      seen.types.size() == 5 && seen.types[4] == VT_ERROR && seen.missing == DISP_E_PARAMNOTFOUND,
                  "OpenDataSet passes four texts and an omitted fifth argument");

    const auto field = adapted->Dictionary()->Fields()->Item("TradePerson.TaxCat");
    checks.expect(field && field->ValueList() == "Κανονική,Μειωμένη",
                  "the Fields default member, called with a name, gives the field's value list in UTF-8");
    // Nothing means two things to the adapter: for a field it becomes a null pointer that the
    // caller can test, for a data set, as below, an exception.
    checks.expect(adapted->Dictionary()->Fields()->Item("No.Such") == nullptr, "an unknown field is Nothing");

    bool raised = false;
    try {
        adapted->OpenQuery("select 1", Value());
    } catch (const HostFailure&) {
        raised = true;
    }
    checks.expect(raised, "a data set that comes back as Nothing is the host's failure");

    // The variable starts at 0, so the 7 can only have come back through the reference; the 0
    // compared beside it is the call's own result.
    int32_t out = 0;
    checks.expect(adapted->ExecuteSql("delete from x", Value::null(), out) == 0 && out == 7,
                  "ExecuteSql's integer goes by reference");
}

void CheckConversions(Checks& checks) {
    struct Case {
        const char* name;
        win32::Variant v;
        std::string expected;
    };
    // Writes the held type together with its content, so a value that arrives as the wrong type
    // fails even if it looks equal. The last branch takes whatever is left as an array and reports
    // its lower bound and size.
    auto describe = [](const Value& value) {
        return value.visit([](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, Value::Empty>) return "empty";
            else if constexpr (std::is_same_v<T, Value::Null>) return "null";
            else if constexpr (std::is_same_v<T, int64_t>) return "int " + std::to_string(held);
            else if constexpr (std::is_same_v<T, double>) return "double " + std::to_string(held);
            else if constexpr (std::is_same_v<T, bool>) return held ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::string>) return "text " + held;
            else return "array from " + std::to_string(held->lowerBound) + " of " + std::to_string(held->elements.size());
        });
    };
    // The entries written as {} get their content below by index, except the first, which stays
    // empty. The indexes follow the order of this table, so an entry added in the middle shifts
    // them.
    Case cases[] = {{"empty", {}, "empty"},           {"null", {}, "null"},
                    {"short", {}, "int -1"},          {"double", {}, "double 6.500000"},
                    {"boolean", {}, "true"},          {"Greek text", win32::Variant::Text("Νέα"), "text Νέα"},
                    {"currency", {}, "double 1.250000"}, {"array from 1", {}, "array from 1 of 2"},
                    {"variant by reference", {}, "int 42"}};
    V_VT(cases[1].v.get()) = VT_NULL;
    V_VT(cases[2].v.get()) = VT_I2;
    V_I2(cases[2].v.get()) = -1;
    V_VT(cases[3].v.get()) = VT_R8;
    V_R8(cases[3].v.get()) = 6.5;
    V_VT(cases[4].v.get()) = VT_BOOL;
    // VARIANT_TRUE is -1, the same number as in the short case above; only the type tells the two
    // apart.
    V_BOOL(cases[4].v.get()) = VARIANT_TRUE;
    V_VT(cases[6].v.get()) = VT_CY;
    // A currency value is an integer scaled by 10,000, so 12500 stands for 1.25.
    V_CY(cases[6].v.get()).int64 = 12500;
    // The element count comes first and the lower bound second: two elements, starting at index 1.
    SAFEARRAYBOUND bound{2, 1};
    V_VT(cases[7].v.get()) = VT_ARRAY | VT_I4;
    V_ARRAY(cases[7].v.get()) = SafeArrayCreate(VT_I4, 1, &bound);
    win32::Variant inner = win32::Variant::Int32(42);
    V_VT(cases[8].v.get()) = VT_VARIANT | VT_BYREF;
    // Stores the address of inner's VARIANT, so inner has to stay alive until the loop below has
    // converted this case.
    V_VARIANTREF(cases[8].v.get()) = inner.get();
    for (Case& c : cases) {
        std::string got;
        // An exception becomes part of the compared text, so a conversion that throws fails its
        // own check and the remaining cases still run.
        try {
            got = describe(win32::VariantToValue(*c.v.get()));
        } catch (const std::exception& e) {
            got = std::string("error ") + e.what();
        }
        checks.expect(got == c.expected, std::string("VARIANT to value: ") + c.name, got);
    }
    V_VT(cases[8].v.get()) = VT_EMPTY;  // the reference is not owned

    const win32::Variant text = win32::ValueToVariant(Value("Παλιά"));
    const win32::Variant block = win32::ValueToVariant(SingleParameter(Value(23.0)));
    // Starts at -1 so that a 0 proves the bound was read. If the block is not an array of VARIANT,
    // the call is skipped and the check fails.
    LONG lower = -1;
    if (V_VT(block.get()) == (VT_ARRAY | VT_VARIANT)) SafeArrayGetLBound(V_ARRAY(block.get()), 1, &lower);
    checks.expect(V_VT(text.get()) == VT_BSTR && std::wstring(V_BSTR(text.get())) == L"Παλιά" && lower == 0,
                  "values to VARIANT: UTF-16 text, a parameter block of VARIANT from 0");
}

}  // namespace

void RunAdapterChecks(Checks& checks) {
    CheckSessionArguments(checks);
    CheckConversions(checks);
}

}  // namespace qor::wintest
