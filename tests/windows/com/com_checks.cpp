// The dual interface through its vtable, as a compiled client calls it:
// results, HRESULTs and the error information of failures.
#include <windows.h>
#include <oleauto.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QorERPSwitchTAXCategory.h"
#include "host_adapters/com_ptr.h"
#include "host_adapters/variant_value.h"
#include "host_adapters/wide_text.h"
#include "com/box_watcher.h"
#include "support/check.h"
#include "com/client_checks.h"
#include "com/fake_host.h"
#include "com/fake_record_info.h"
#include "engine/error_contexts.h"
#include "engine/statuses.h"

namespace qor::wintest {
namespace {

using win32::ComPtr;

// IsRefusal compares a box's text with this string by ==, so a change of one letter or accent in
// the add-in's message fails the entry checks.
const std::wstring kRefusal =
    L"Προσοχή! Η διαδικασία μπορεί να εκτελεστεί μόνο από χρήστη με δικαιώματα administrator.";
const std::wstring kClientContext = L" Προβλημα στην ενημέρωση του πίνακα Client για την φορολογική κατηγορία ";
const std::wstring kDocHdPurContext = L" Προβλημα στην ενημέρωση του πίνακα DocHdPur για την φορολογική κατηγορία ";

// The cast to unsigned long makes a negative HRESULT print as eight digits: E_POINTER gives
// 0x80004003. That is ten characters and the terminator, within the buffer of 16.
std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

struct ErrorSeen {
    std::wstring source;
    std::wstring description;
};

// GetErrorInfo hands over the error object of the current thread and clears it, so a second call
// finds nothing and both texts stay empty. Call this straight after the method under test, on the
// same thread, before another COM call can replace the object.
ErrorSeen TakeError() {
    ComPtr<IErrorInfo> info;
    ErrorSeen seen;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        win32::Bstr source, description;
        info->GetSource(source.put());
        info->GetDescription(description.put());
        if (source.get()) seen.source = source.get();
        if (description.get()) seen.description = description.get();
    }
    return seen;
}

// The HRESULT is dropped; a failure shows as an empty pointer, which RunComChecks tests before it
// dereferences. COM must already be initialised on the calling thread.
ComPtr<_clsMain> Create() {
    ComPtr<_clsMain> object;
    CoCreateInstance(CLSID_clsMain, nullptr, CLSCTX_INPROC_SERVER, IID__clsMain, reinterpret_cast<void**>(object.put()));
    return object;
}

struct SwitchRun {
    HRESULT hr;
    // Success is 0, so the field starts at another number: a call that returns without writing its
    // status cannot pass for one that succeeded.
    LONG status = -999;
    std::wstring errorString;
};

// The codes are taken by value and passed as addresses of these copies, so whatever the method
// writes into them does not reach the caller. The text goes in as "before": an expected context in
// the result can only come from the call.
SwitchRun RunSwitch(_clsMain& object, IDispatch* locked, short newCat, short toNewCat, short oldCat, short toOldCat) {
    win32::Bstr error(L"before");
    IDispatch* lockedArg = locked;
    SwitchRun run{};
    run.hr = object.ExecuteSwitch(&newCat, &toNewCat, &oldCat, &toOldCat, &lockedArg, error.ref(), &run.status);
    if (error.get()) run.errorString = error.get();
    return run;
}

// Starts from the type information the object returns, climbs to the type library that contains it
// and finds the coclass there by CLSID. A step may leave its pointer null; the later ones test for
// that, so a missing piece ends in a failed check.
void CheckTypeLibrary(Checks& checks, _clsMain& object) {
    ComPtr<ITypeInfo> info;
    checks.expect(SUCCEEDED(object.GetTypeInfo(0, 0, info.put())) && info, "IDispatch gives the type information");
    if (!info) return;
    // The dispatch half carries dual, hidden and nonextensible; the vtable
    // half of a dual interface carries oleautomation.
    WORD flags = 0;
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attr))) {
        // Copied out first because ReleaseTypeAttr frees the structure that attr points to.
        flags = attr->wTypeFlags;
        info->ReleaseTypeAttr(attr);
    }
    HREFTYPE vtableRef = 0;
    ComPtr<ITypeInfo> vtableHalf;
    // For a dual interface the index -1 asks for the other half of the pair, here the vtable
    // interface behind the dispatch one.
    if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtableRef)))
        info->GetRefTypeInfo(vtableRef, vtableHalf.put());
    if (vtableHalf && SUCCEEDED(vtableHalf->GetTypeAttr(&attr))) {
        flags |= attr->wTypeFlags;
        vtableHalf->ReleaseTypeAttr(attr);
    }
    // The four bits are 0x40, 0x10, 0x80 and 0x100, together 0x1D0, or 464 in the decimal detail
    // text. Masking with needed lets further bits be set without failing the check.
    const WORD needed = TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION;
    checks.expect((flags & needed) == needed, "_clsMain is dual, hidden, nonextensible, oleautomation",
                  "flags " + std::to_string(flags));

    ComPtr<ITypeLib> library;
    UINT index = 0;
    info->GetContainingTypeLib(library.put(), &index);
    ComPtr<ITypeInfo> coclass;
    if (library) library->GetTypeInfoOfGuid(CLSID_clsMain, coclass.put());
    TLIBATTR* libAttr = nullptr;
    if (library) library->GetLibAttr(&libAttr);
    win32::Bstr name;
    if (library) library->GetDocumentation(-1, name.put(), nullptr, nullptr, nullptr);
    checks.expect(libAttr && libAttr->wMajorVerNum == 1 && libAttr->wMinorVerNum == 0 && name.get() &&
                      std::wstring(name.get()) == L"QorERPSwitchTAXCategory",
                  "type library QorERPSwitchTAXCategory 1.0");
    if (libAttr) library->ReleaseTLibAttr(libAttr);
    TYPEATTR* classAttr = nullptr;
    if (coclass) coclass->GetTypeAttr(&classAttr);
    const WORD classFlags = TYPEFLAG_FAPPOBJECT | TYPEFLAG_FPREDECLID | TYPEFLAG_FCANCREATE;
    checks.expect(classAttr && (classAttr->wTypeFlags & classFlags) == classFlags,
                  "clsMain is appobject, predeclid, creatable",
                  classAttr ? "flags " + std::to_string(classAttr->wTypeFlags) : "no coclass");
    if (classAttr) coclass->ReleaseTypeAttr(classAttr);

    // A client bound at compile time calls by these numbers without asking for the name, so they
    // are part of the interface's contract: a member that moves to another id breaks such a client
    // though its name still resolves.
    const std::pair<const wchar_t*, DISPID> members[] = {
        {L"m_Session", 0x40030000},     {L"ERPDoActions", 0x60030000},  {L"UpdateVATCateg", 0x60030001},
        {L"NewVATApply", 0x60030002},   {L"ExecuteSwitch", 0x60030003}, {L"ExecuteTaxTransfer", 0x60030005}};
    for (const auto& [member, expected] : members) {
        // GetIDsOfNames takes pointers to writable text, so the literal is first copied into a
        // string that can give one.
        std::wstring copy = member;
        LPOLESTR names[] = {copy.data()};
        DISPID id = 0;
        const HRESULT hr = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        checks.expect(SUCCEEDED(hr) && id == expected, "dispatch id of " + win32::WideToUtf8(member), Hex(id));
    }
}

void CheckSwitch(Checks& checks, _clsMain& object) {
    HostScript script;
    auto session = MakeSession(script);
    auto locked = MakeLockedObject(script, session.get());
    SwitchRun run = RunSwitch(object, locked.get(), 5, 0, 0, 10);
    checks.expect(run.hr == S_OK && run.status == 0, "ExecuteSwitch through the vtable succeeds", Hex(run.hr));
    // Category 5 goes to 0 and category 0 goes to 10. The move from 0 to 10 must come first: run
    // the other way round, the rows just moved from 5 to 0 would match TaxCat = 0 and end in 10 as
    // well.
    checks.expect(script.statements.size() == 16 &&
                      script.statements[0].sql == L"update InvVat set TaxCat = 10 where TaxCat = 0" &&
                      script.statements[1].sql == L"update InvVat set TaxCat = 0 where TaxCat = 5" &&
                      script.statements[13].sql == L"update APMdlAcs set TaxCategory = 0 where TaxCategory = 5",
                  "ExecuteSwitch statements reach the host unchanged",
                  std::to_string(script.statements.size()) + " statements");
    checks.expect(!script.statements.empty() && script.statements[0].parameterType == VT_NULL &&
                      script.statements[0].outType == (VT_I4 | VT_BYREF),
                  "ExecuteSql gets a null parameter block and a long by reference");
    checks.expect(run.errorString == kDocHdPurContext, "szErrorString holds the last step's context");

    HostScript failing;
    // Statements are counted from 0, so index 2 is the third one. Two succeed, the third returns
    // 547 and none may follow, which leaves exactly 3 recorded. A bad status from the host is not
    // a COM failure: hr stays S_OK.
    failing.failingStatement = 2;
    failing.failingStatus = 547;
    auto session2 = MakeSession(failing);
    auto locked2 = MakeLockedObject(failing, session2.get());
    run = RunSwitch(object, locked2.get(), 5, 0, 0, 10);
    checks.expect(run.hr == S_OK && run.status == 547 && failing.statements.size() == 3 && run.errorString == kClientContext,
                  "a failing status stops the switch and names the table");

    HostScript raising;
    raising.failingStatement = 0;
    // Here the host fails the call itself instead of returning a status, so the failure must come
    // out as an HRESULT, with the host's description but the add-in's own name as source.
    raising.raise = true;
    auto session3 = MakeSession(raising);
    auto locked3 = MakeLockedObject(raising, session3.get());
    run = RunSwitch(object, locked3.get(), 5, 0, 0, 10);
    const ErrorSeen error = TakeError();
    checks.expect(run.hr == static_cast<HRESULT>(0x80040E2F), "a host failure returns the host's HRESULT", Hex(run.hr));
    checks.expect(error.source == L"QorSwitchTAXCategory" &&
                      error.description == L"Deadlock victim: the statement was rolled back",
                  "IErrorInfo carries the host's description", win32::WideToUtf8(error.description));

    const auto support = ComPtr<_clsMain>(&object).query<ISupportErrorInfo>(IID_ISupportErrorInfo);
    checks.expect(support && support->InterfaceSupportsErrorInfo(IID__clsMain) == S_OK, "ISupportErrorInfo for _clsMain");

    // A null pLockedObj is an error only where the object is first used:
    // what the engine decides without it comes back as a status.
    struct NullObjectCase {
        const char* name;
        short newCat, toNewCat, oldCat, toOldCat;
        // Decides which fields count. When true, only a failed HRESULT with a description is
        // required, and status and errorString are not looked at; when false, hr must be S_OK and
        // both must match.
        bool fails;
        LONG status;
        std::wstring errorString;
    };
    const NullObjectCase nullCases[] = {
        {"a null pLockedObj fails a switch that runs statements, with a description", 5, 0, 0, 10, true, 0, L""},
        {"a null pLockedObj with newCat = oldCat runs nothing and returns 0", 3, 3, 3, 10, false, 0, kDocHdPurContext},
        {"a null pLockedObj with a code below 0 returns the refusal", -1, 0, 0, 10, false, engine::kStatusRefusedInput,
         win32::Utf8ToWide(engine::context::kRefusedNoCategory)},
    };
    for (const NullObjectCase& c : nullCases) {
        run = RunSwitch(object, nullptr, c.newCat, c.toNewCat, c.oldCat, c.toOldCat);
        const ErrorSeen seen = TakeError();
        const bool passed = c.fails ? FAILED(run.hr) && !seen.description.empty()
                                    : run.hr == S_OK && run.status == c.status && run.errorString == c.errorString;
        checks.expect(passed, c.name,
                      Hex(run.hr) + " status " + std::to_string(run.status) + " " + win32::WideToUtf8(seen.description));
    }

    // RunSwitch passes addresses of its own copies and so cannot leave an argument out; the call
    // is written out here. Only the first pointer is null and the others point to variables, which
    // ties E_POINTER to that one argument.
    short b = 0, c = 0, d = 10;
    IDispatch* none = nullptr;
    win32::Bstr text(L"");
    LONG status = 0;
    const HRESULT hr = object.ExecuteSwitch(nullptr, &b, &c, &d, &none, text.ref(), &status);
    checks.expect(hr == E_POINTER, "a missing by-reference argument answers E_POINTER", Hex(hr));
}

// The status variable belongs to the caller and is not reset here, so set it to something other
// than 0 before a call whose success is checked. The default codes move category 0 to 10, and the
// prefix in RatesSeen counts on that 0.
HRESULT RunTransfer(_clsMain& object, IDispatch* locked, VARIANT& rates, LONG& status, short oldCat = 0,
                    short toOldCat = 10) {
    IDispatch* lockedArg = locked;
    win32::Bstr error(L"");
    return object.ExecuteTaxTransfer(&rates, &oldCat, &toOldCat, &lockedArg, error.ref(), &status);
}

// The count is a number of elements, not the last index: ArrayOf(VT_R8, 2, 32767) covers 32767 and
// 32768, and a count of 0 gives a real array without elements. The caller owns the result; the
// checks store it in a Variant.
SAFEARRAY* ArrayOf(VARTYPE type, LONG count, LONG lowerBound = 0) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(count), lowerBound};
    return SafeArrayCreate(type, 1, &bound);
}

// An array of one numeric element type, each value converted to it by the runtime.
win32::Variant TypedRates(VARTYPE type, const std::vector<double>& values) {
    win32::Variant rates;
    V_VT(rates.get()) = VT_ARRAY | type;
    V_ARRAY(rates.get()) = ArrayOf(type, static_cast<LONG>(values.size()));
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
        VARIANT number, element;
        VariantInit(&number);
        VariantInit(&element);
        V_VT(&number) = VT_R8;
        V_R8(&number) = values[static_cast<std::size_t>(i)];
        VariantChangeType(&element, &number, 0, type);
        // SafeArrayPutElement wants the address of the bare value. A DECIMAL lies over the whole
        // VARIANT from its first byte, while the other types used here begin where V_I4 does, so
        // one address serves them all.
        void* data = type == VT_DECIMAL ? static_cast<void*>(&V_DECIMAL(&element)) : static_cast<void*>(&V_I4(&element));
        SafeArrayPutElement(V_ARRAY(rates.get()), &i, data);
    }
    return rates;
}

// The rates that reached the host, in the order of their updates, as "category=rate".
std::string RatesSeen(const HostScript& script) {
    std::string seen;
    for (const Statement& s : script.statements) {
        const std::wstring prefix = L"Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=";
        // Keeps only statements that begin with the prefix; what follows it is the category. With
        // 6.5 as the parameter, a statement ending in "VatCtgr=2" becomes "2=6.5", since %g prints
        // no trailing zeros.
        if (s.sql.rfind(prefix, 0) != 0) continue;
        char rate[32];
        std::snprintf(rate, sizeof rate, "%g", s.firstParameter);
        seen += (seen.empty() ? "" : " ") + win32::WideToUtf8(s.sql.substr(prefix.size())) + "=" + rate;
    }
    return seen;
}

void CheckTransfer(Checks& checks, _clsMain& object) {
    HostScript script;
    auto session = MakeSession(script);
    auto locked = MakeLockedObject(script, session.get());
    win32::Variant rates;
    V_VT(rates.get()) = VT_ARRAY | VT_R8;
    V_ARRAY(rates.get()) = ArrayOf(VT_R8, 3);
    // The index in the array is the VatCtgr, and a rate of 0 writes nothing: 24.0 gives the update
    // for category 0, index 1 is skipped and 6.5 goes to category 2. Those two updates are
    // expected as statements 1 and 2, after one other statement.
    const double values[] = {24.0, 0.0, 6.5};
    for (LONG i = 0; i < 3; ++i) SafeArrayPutElement(V_ARRAY(rates.get()), &i, const_cast<double*>(&values[i]));
    LONG status = -1;
    HRESULT hr = RunTransfer(object, locked.get(), *rates.get(), status);
    checks.expect(hr == S_OK && status == 0, "ExecuteTaxTransfer with an array of doubles", Hex(hr));
    const bool shape = script.statements.size() > 2 && script.statements[1].sql ==
                           L"Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=0" &&
                       script.statements[1].parameterType == (VT_ARRAY | VT_VARIANT) &&
                       script.statements[1].parameterLowerBound == 0 && script.statements[1].parameterCount == 1 &&
                       script.statements[1].firstParameter == 24.0 &&
                       script.statements[2].sql == L"Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=2" &&
                       script.statements[2].firstParameter == 6.5;
    checks.expect(shape, "a new rate reaches the host as a SAFEARRAY of one VARIANT, lower bound 0");

    struct BadCase {
        const char* name;
        win32::Variant value;
    };
    BadCase cases[4] = {{"a text instead of an array", win32::Variant::Text("23")}, {"an array of texts", {}},
                        {"a two-dimensional array", {}}, {"nothing at all", {}}};
    V_VT(cases[1].value.get()) = VT_ARRAY | VT_BSTR;
    V_ARRAY(cases[1].value.get()) = ArrayOf(VT_BSTR, 2);
    for (LONG i = 0; i < 2; ++i) {
        win32::Bstr element(L"x");
        // For BSTR elements the runtime takes the string itself, not its address, and stores a
        // copy, so the local string can free its own at the end of the round.
        SafeArrayPutElement(V_ARRAY(cases[1].value.get()), &i, element.get());
    }
    SAFEARRAYBOUND square[2] = {{2, 0}, {2, 0}};
    V_VT(cases[2].value.get()) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(cases[2].value.get()) = SafeArrayCreate(VT_VARIANT, 2, square);
    for (BadCase& bad : cases) {
        HostScript quiet;
        auto s = MakeSession(quiet);
        auto l = MakeLockedObject(quiet, s.get());
        LONG ignored = 0;
        hr = RunTransfer(object, l.get(), *bad.value.get(), ignored);
        const ErrorSeen error = TakeError();
        checks.expect(hr == DISP_E_TYPEMISMATCH && !error.description.empty() && quiet.statements.empty(),
                      std::string("ExecuteTaxTransfer refuses ") + bad.name + " before any statement",
                      Hex(hr) + " " + win32::WideToUtf8(error.description));
    }

    // Every element type whose size is known, read as its own type.
    struct TypedCase {
        const char* name;
        VARTYPE type;
        std::vector<double> values;
        std::string expected;
    };
    // Zero rates are missing from the expected text: 23.25, 13.5 and 0 give "0=23.25 1=13.5". The
    // values are exact in their element type and in a double, so no rounding can disturb the
    // comparison of texts.
    const TypedCase typedCases[] = {
        {"DECIMAL", VT_DECIMAL, {24.5, 0, 6.125}, "0=24.5 2=6.125"},
        {"CURRENCY", VT_CY, {23.25, 13.5, 0}, "0=23.25 1=13.5"},
        {"16-bit integers", VT_I2, {0, 17, 9}, "1=17 2=9"},
        {"single floats", VT_R4, {6.5, 0, 4}, "0=6.5 2=4"},
    };
    for (const TypedCase& c : typedCases) {
        HostScript typed;
        auto s = MakeSession(typed);
        auto l = MakeLockedObject(typed, s.get());
        win32::Variant typedRates = TypedRates(c.type, c.values);
        status = -1;
        hr = RunTransfer(object, l.get(), *typedRates.get(), status);
        const std::string seen = RatesSeen(typed);
        // Six statements run whatever the rates are, plus one for each rate other than 0. Each row
        // of the table has two such rates, hence 8.
        checks.expect(hr == S_OK && status == 0 && seen == c.expected && typed.statements.size() == 8,
                      std::string("ExecuteTaxTransfer with an array of ") + c.name + " writes its rates",
                      Hex(hr) + " rates " + seen);
    }

    // Element types of another size, or of none the add-in knows, are refused
    // before any element is read.
    auto record = FakeRecordInfo::Create();
    SAFEARRAYBOUND two{2, 0};
    win32::Variant records;
    V_VT(records.get()) = VT_ARRAY | VT_RECORD;
    V_ARRAY(records.get()) = SafeArrayCreateEx(VT_RECORD, 1, &two, record.get());
    void* recordData = nullptr;
    if (V_ARRAY(records.get()) && SUCCEEDED(SafeArrayAccessData(V_ARRAY(records.get()), &recordData))) {
        std::memset(recordData, 0x41, 2 * FakeRecordInfo::kSize);
        SafeArrayUnaccessData(V_ARRAY(records.get()));
    }
    auto element = FakeDispatch::Create();
    // Taken by itself the object answers like a script array of length 1 whose element 0 is 24; as
    // an element of a SAFEARRAY it must still be refused.
    element->add(L"length", Returns(1));
    element->add(L"0", Returns(24));
    win32::Variant objects;
    V_VT(objects.get()) = VT_ARRAY | VT_DISPATCH;
    V_ARRAY(objects.get()) = ArrayOf(VT_DISPATCH, 1);
    LONG first = 0;
    SafeArrayPutElement(V_ARRAY(objects.get()), &first, element.get());
    win32::Variant unknowns;
    V_VT(unknowns.get()) = VT_ARRAY | VT_UNKNOWN;
    V_ARRAY(unknowns.get()) = ArrayOf(VT_UNKNOWN, 1);
    SafeArrayPutElement(V_ARRAY(unknowns.get()), &first, static_cast<IUnknown*>(element.get()));
    win32::Variant errors;
    V_VT(errors.get()) = VT_ARRAY | VT_ERROR;
    V_ARRAY(errors.get()) = ArrayOf(VT_ERROR, 1);
    // A VT_ERROR element has 4 bytes like a VT_R4 one, which is accepted above, so the refusal
    // must go by the type and not by the size alone.
    SCODE code = 24;
    SafeArrayPutElement(V_ARRAY(errors.get()), &first, &code);
    // Bounds that a 16-bit index cannot reach: 32767 and 32768.
    win32::Variant farBounds;
    V_VT(farBounds.get()) = VT_ARRAY | VT_R8;
    // The element type and the rates are acceptable, which leaves the bounds as the reason for the
    // refusal: 32768 is one more than a signed 16-bit index can hold.
    V_ARRAY(farBounds.get()) = ArrayOf(VT_R8, 2, 32767);
    for (LONG i = 32767; i <= 32768; ++i) {
        double rate = 24.0;
        SafeArrayPutElement(V_ARRAY(farBounds.get()), &i, &rate);
    }
    const std::pair<const char*, VARIANT*> refused[] = {
        {"records", records.get()},   {"objects", objects.get()}, {"unknown interfaces", unknowns.get()},
        {"error codes", errors.get()}, {"rates whose upper bound is beyond 16 bits", farBounds.get()}};
    for (const auto& [name, refusedRates] : refused) {
        HostScript quiet;
        auto s = MakeSession(quiet);
        auto l = MakeLockedObject(quiet, s.get());
        LONG ignored = 0;
        hr = RunTransfer(object, l.get(), *refusedRates, ignored);
        const ErrorSeen error = TakeError();
        checks.expect(hr == DISP_E_TYPEMISMATCH && !error.description.empty() && quiet.statements.empty(),
                      std::string("ExecuteTaxTransfer refuses an array of ") + name + " before any statement",
                      Hex(hr) + " " + std::to_string(quiet.statements.size()) + " statements " +
                          win32::WideToUtf8(error.description));
    }
    checks.expect(record->copies() == 0, "no record is copied out of a refused array");

    // Inside a run the session is asked only what the run needs.
    HostScript kindOnly;
    kindOnly.databaseKind = 1;
    // The call below passes the rates of the first case again, so 8 statements are expected. Index
    // 3 is the first statement after the two rate updates, and the join with DocParam is looked
    // for there.
    auto narrow = MakeKindOnlySession(kindOnly);
    auto narrowLocked = MakeLockedObject(kindOnly, narrow.get());
    status = -1;
    hr = RunTransfer(object, narrowLocked.get(), *rates.get(), status);
    const ErrorSeen narrowError = TakeError();
    checks.expect(hr == S_OK && status == 0 && kindOnly.statements.size() == 8 &&
                      kindOnly.statements[3].sql.find(L" inner JOIN DocParam") != std::wstring::npos,
                  "ExecuteTaxTransfer through a session that answers only DatabaseKind",
                  Hex(hr) + " " + std::to_string(kindOnly.statements.size()) + " statements " +
                      win32::WideToUtf8(narrowError.description));

    // What the engine refuses without the object comes back as a status.
    status = -1;
    // Equal codes, 4 and 4, are refused before the object is needed, so its absence does not
    // matter. The next call uses the default codes 0 and 10, gets as far as needing the object and
    // must fail with a description.
    hr = RunTransfer(object, nullptr, *rates.get(), status, 4, 4);
    checks.expect(hr == S_OK && status == engine::kStatusRefusedInput,
                  "a null pLockedObj with equal codes returns the transfer's refusal", Hex(hr));
    hr = RunTransfer(object, nullptr, *rates.get(), status);
    checks.expect(FAILED(hr) && !TakeError().description.empty(), "a null pLockedObj fails a transfer that runs statements",
                  Hex(hr));

    HostScript empty;
    auto s = MakeSession(empty);
    auto l = MakeLockedObject(empty, s.get());
    win32::Variant none;
    V_VT(none.get()) = VT_ARRAY | VT_VARIANT;
    // An array without elements is not the same as "nothing at all", which is refused above: it is
    // accepted, and only the six statements that do not depend on a rate remain.
    V_ARRAY(none.get()) = ArrayOf(VT_VARIANT, 0);
    status = -1;
    hr = RunTransfer(object, l.get(), *none.get(), status);
    checks.expect(hr == S_OK && status == 0 && empty.statements.size() == 6,
                  "an empty rate array writes no rate and moves the rest", Hex(hr));
}

// One entry call with the box watcher answering the box it shows.
std::vector<SeenBox> Entry(const std::function<HRESULT()>& call, HRESULT& hr) {
    // The watcher must exist before the call: a message box holds up the calling thread until it
    // is closed, so the button has to be pressed from the watcher's thread. Calling stop only
    // after the method has returned collects what it showed.
    BoxWatcher watcher;
    hr = call();
    return watcher.stop();
}

bool IsRefusal(const std::vector<SeenBox>& boxes) {
    // Exactly one box is required, and testing that first keeps boxes[0] in range when none was
    // shown.
    return boxes.size() == 1 && boxes[0].title == L"QorSwitchTAXCategory" && boxes[0].text == kRefusal &&
           boxes[0].buttons.size() == 1 && !boxes[0].hasIcon;
}

std::string Describe(const std::vector<SeenBox>& boxes) {
    std::string text = std::to_string(boxes.size()) + " boxes";
    for (const SeenBox& box : boxes)
        text += " [" + win32::WideToUtf8(box.title) + "|" + win32::WideToUtf8(box.text) + "|" +
                std::to_string(box.buttons.size()) + " buttons" + (box.hasIcon ? "|icon" : "") + "]";
    return text;
}

void CheckEntryMethods(Checks& checks, _clsMain& object) {
    HostScript user;
    user.isAdmin = 0;
    auto session = MakeSession(user);
    IDispatch* arg = session.get();
    LONG result = -1;
    HRESULT hr = E_FAIL;
    auto boxes = Entry([&] { return object.ERPDoActions(&arg, &result); }, hr);
    checks.expect(hr == S_OK && result == 0 && IsRefusal(boxes), "ERPDoActions refuses a non-administrator",
                  Hex(hr) + " " + Describe(boxes));
    // The session is stored even though the call was refused. The comparison is by pointer, so the
    // property must return the very object that was passed in.
    ComPtr<IDispatch> stored;
    object.get_m_Session(stored.put());
    checks.expect(stored.get() == session.get(), "m_Session keeps the refused session");

    HostScript level502;
    // This level alone must bring the refusal. CheckSelection uses 503 and gets past it, so the
    // two tests hold the limit from both sides.
    level502.sessionLevel = 502;
    auto session502 = MakeSession(level502);
    arg = session502.get();
    boxes = Entry([&] { return object.NewVATApply(&arg, &result); }, hr);
    checks.expect(hr == S_OK && result == 0 && IsRefusal(boxes), "NewVATApply refuses level 502 even as administrator",
                  Hex(hr) + " " + Describe(boxes));

    arg = session.get();
    IDispatch* iter = nullptr;
    IDispatch* unused = nullptr;
    boxes = Entry([&] { return object.UpdateVATCateg(&arg, &iter, &unused, &result); }, hr);
    checks.expect(hr == S_OK && result == 0 && IsRefusal(boxes), "UpdateVATCateg refuses a non-administrator",
                  Hex(hr) + " " + Describe(boxes));

    HostScript other;
    auto notSession = MakeLockedObject(other, session.get());
    arg = notSession.get();
    boxes = Entry([&] { return object.ERPDoActions(&arg, &result); }, hr);
    const ErrorSeen error = TakeError();
    // The failure has to come back to the caller as an HRESULT with a description; an empty list
    // of boxes shows that the type of the object was tested before any message.
    checks.expect(FAILED(hr) && boxes.empty() && !error.description.empty(),
                  "an object that is not a session fails the entry method before anything is shown",
                  Hex(hr) + " " + win32::WideToUtf8(error.description));

    hr = object.putref_m_Session(session502.get());
    object.get_m_Session(stored.put());
    checks.expect(hr == S_OK && stored.get() == session502.get(), "m_Session put by reference and get");
    hr = object.putref_m_Session(notSession.get());
    checks.expect(FAILED(hr), "m_Session refuses an object that is not a session", Hex(hr));
}

// UpdateVATCateg as far as the selection check goes: the iterator's keys come
// out through a BSTR by reference, the query goes to the session, and mixed
// categories stop the procedure with a message.
void CheckSelection(Checks& checks, _clsMain& object) {
    // The lambdas below fill both lists by reference, so these are declared before the fakes and
    // outlive them.
    std::vector<std::wstring> queries;
    std::vector<VARTYPE> keyArgs;
    auto rows = FakeDispatch::Create();
    rows->add(L"Fetch", Returns(0));
    rows->add(L"AtEnd", Returns(0));
    // The answer to the count query: 2 distinct categories, so the selection is mixed and the
    // procedure must stop.
    rows->add(L"FieldValue", Returns(2));
    auto session = FakeDispatch::Create();
    // Level 503 and IsAdmin -1 get past the refusal, so the one box expected is the message about
    // categories.
    session->add(L"SessionLevel", Returns(503));
    session->add(L"IsAdmin", Returns(-1));
    session->add(L"DatabaseKind", Returns(30));
    session->add(L"OpenQuery", [&](std::vector<VARIANT*>& args, VARIANT* r, EXCEPINFO*) {
        if (!args.empty() && V_VT(args[0]) == VT_BSTR) queries.push_back(V_BSTR(args[0]));
        V_VT(r) = VT_DISPATCH;
        V_DISPATCH(r) = rows.copyOut();
        return S_OK;
    });
    // These names resolve, but a call to one fails with E_UNEXPECTED, so a procedure that went on
    // to use one would meet an error instead of a quiet default.
    for (const wchar_t* unused : {L"OpenDataSet", L"Dictionary", L"ExecuteSql"})
        session->add(unused, Fails(L"not expected here", E_UNEXPECTED));
    auto iterator = FakeDispatch::Create();
    iterator->add(L"SelectedCount", Returns(2));
    iterator->add(L"SelectedKeys", [&](std::vector<VARIANT*>& args, VARIANT* r, EXCEPINFO*) {
        for (VARIANT* a : args) keyArgs.push_back(V_VT(a));
        if (args.size() == 2 && V_VT(args[1]) == (VT_BSTR | VT_BYREF)) {
            // A BSTR passed by reference belongs to the caller, and whoever replaces it must free
            // the old string first. SysFreeString accepts null, so an argument without a string
            // needs no test.
            SysFreeString(*V_BSTRREF(args[1]));
            *V_BSTRREF(args[1]) = SysAllocString(L"11,12");
        }
        V_VT(r) = VT_I2;
        V_I2(r) = -1;
        return S_OK;
    });
    IDispatch* sessionArg = session.get();
    IDispatch* iterArg = iterator.get();
    IDispatch* unused = nullptr;
    LONG result = -1;
    HRESULT hr = E_FAIL;
    const auto boxes = Entry([&] { return object.UpdateVATCateg(&sessionArg, &iterArg, &unused, &result); }, hr);
    checks.expect(keyArgs == std::vector<VARTYPE>{VT_I4, VT_BSTR | VT_BYREF}, "SelectedKeys gets -1 and a BSTR by reference");
    checks.expect(queries.size() == 1 && queries[0] == L"select count(1) from (select distinct vatctgr from material "
                                                       L"where aa in (11,12)) s",
                  "the keys written by the host reach the session's query");
    checks.expect(hr == S_OK && result == 0 && boxes.size() == 1 &&
                      boxes[0].text == L"Όλα τα επιλεγμένα είδη πρέπει να ανήκουν στην ίδια φορολογική κατηγορία",
                  "mixed categories stop UpdateVATCateg with their message", Hex(hr) + " " + Describe(boxes));
}

}  // namespace

void RunComChecks(Checks& checks) {
    // The groups share this one object, and CheckEntryMethods changes the session it holds.
    // Without an object the function returns after one failed check, because the groups take it by
    // reference.
    ComPtr<_clsMain> object = Create();
    checks.expect(static_cast<bool>(object), "CoCreateInstance of clsMain gives _clsMain");
    if (!object) return;
    CheckTypeLibrary(checks, *object.get());
    CheckSwitch(checks, *object.get());
    CheckTransfer(checks, *object.get());
    CheckEntryMethods(checks, *object.get());
    CheckSelection(checks, *object.get());
}

}  // namespace qor::wintest
