// An IDispatch whose members are C++ functions found by name (without regard
// to case, as script hosts bind). Each member receives its arguments in
// declaration order and returns its result as a Variant; an exception it
// throws becomes DISP_E_EXCEPTION with the exception's text.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host_adapters/com_ptr.h"
#include "host_adapters/variant_value.h"

namespace qor::win32 {

using Arguments = std::vector<VARIANT*>;

// A caller's argument that a member cannot take: its own HRESULT, not an exception of the host.
class DispatchArgumentError : public std::runtime_error {
public:
    DispatchArgumentError(HRESULT hr, const std::string& message) : std::runtime_error(message), hr_(hr) {}
    HRESULT hresult() const { return hr_; }

private:
    HRESULT hr_;
};
using MemberFunction = std::function<Variant(const Arguments&)>;

class DispatchObject final : public IDispatch {
public:
    // source names the object in EXCEPINFO.
    static ComPtr<DispatchObject> Create(std::wstring source);
    // name empty: the default member (DISPID_VALUE).
    void add(std::wstring name, MemberFunction member);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT* argError) override;

private:
    explicit DispatchObject(std::wstring source) : source_(std::move(source)) {}
    ~DispatchObject() = default;
    HRESULT Fail(EXCEPINFO* info, const std::string& message) const;

    LONG refs_ = 1;
    std::wstring source_;
    std::vector<std::pair<std::wstring, MemberFunction>> members_;
    MemberFunction default_;
};

// Argument readers: follow VT_BYREF, convert as VARIANT coercion does, and
// throw DispatchArgumentError (DISP_E_TYPEMISMATCH) when they cannot.
std::string TextArgument(const Arguments& args, std::size_t index);
int32_t IntegerArgument(const Arguments& args, std::size_t index);
// An omitted argument (absent, or VT_ERROR DISP_E_PARAMNOTFOUND) reads as Empty.
Value ValueArgument(const Arguments& args, std::size_t index);
// Writes through a by-reference argument (VT_I4 or VT_VARIANT by reference).
void SetLongOut(const Arguments& args, std::size_t index, LONG value);
void SetTextOut(const Arguments& args, std::size_t index, const std::string& utf8);

Variant Int16Result(int16_t value);
Variant Int32Result(int32_t value);
// Takes over the reference; a null pointer is Nothing.
Variant ObjectResult(ComPtr<IDispatch> object);

}  // namespace qor::win32
