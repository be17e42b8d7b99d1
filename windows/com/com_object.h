// IUnknown written once for every object the DLL serves: the reference
// count, the module's count of live objects behind DllCanUnloadNow, and a
// QueryInterface answered from the list of faces the class names. A class
// derives from ComObject<Face<Interface, IID, more IIDs it answers to>...>
// and writes only its own interfaces' methods; the first face also answers
// IUnknown, so every QueryInterface for it gives one and the same pointer.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <new>
#include <utility>

#include "com/module_state.h"

namespace qor::win32 {

// One interface the object implements and the identifiers that name it: its
// own, and those of the interfaces it derives from that the object answers
// through it (IDispatch for a dual interface).
template <class Interface, const IID& Own, const IID&... AlsoNaming>
struct Face {
    using type = Interface;
    static bool Names(REFIID iid) { return IsEqualIID(iid, Own) || (IsEqualIID(iid, AlsoNaming) || ...); }
};

template <class FirstFace, class... OtherFaces>
class ComObject : public FirstFace::type, public OtherFaces::type... {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *object = static_cast<typename FirstFace::type*>(this);
        } else if (!AnswerFirst<FirstFace, OtherFaces...>(iid, object)) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() { ObjectCreated(); }
    virtual ~ComObject() { ObjectDestroyed(); }

private:
    template <class... Faces>
    bool AnswerFirst(REFIID iid, void** object) {
        return ((Faces::Names(iid) && (*object = static_cast<typename Faces::type*>(this), true)) || ...);
    }

    std::atomic<ULONG> references_{1};
};

// Makes a T and answers the interface asked for; the creation reference is
// handed over or released here. Whatever T's constructor throws stays inside
// make, which turns it into an HRESULT.
template <class T, class Make>
HRESULT CreateAndAnswer(REFIID iid, void** object, Make make) {
    if (!object) return E_POINTER;
    *object = nullptr;
    T* created = nullptr;
    const HRESULT hr = make(created);
    if (FAILED(hr)) return hr;
    if (!created) return E_OUTOFMEMORY;
    const HRESULT answer = created->QueryInterface(iid, object);
    created->Release();
    return answer;
}

}  // namespace qor::win32
