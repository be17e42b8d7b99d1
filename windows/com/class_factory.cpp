/*
 * Gives COM the class object through which clsMain objects are made. A call of GetClsMainFactory
 * builds a new factory, whose CreateInstance passes the work to CreateClsMainObject. Factories
 * alive and server locks are both reported to the module state.
 */
#include "com/class_factory.h"

#include <unknwn.h>

#include <atomic>
#include <new>

#include "com/cls_main_object.h"
#include "com/module_state.h"

namespace qor::win32 {
namespace {

class ClsMainFactory final : public IClassFactory {
public:
    ClsMainFactory() { ObjectCreated(); }
    ~ClsMainFactory() { ObjectDestroyed(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because refs_ is gone after the delete.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return CreateClsMainObject(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        LockModule(lock != FALSE);
        return S_OK;
    }

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT GetClsMainFactory(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* factory = new (std::nothrow) ClsMainFactory();
    if (!factory) return E_OUTOFMEMORY;
    // The factory starts with one reference. A successful query makes it two and the Release
    // leaves the caller's one; a failed query leaves it at one, and the Release deletes it.
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

}  // namespace qor::win32
