/*
 * Supplies the COM class object for clsMain: GetClsMainFactory creates the factory, whose
 * CreateInstance passes the requested interface on to CreateClsMainObject.
 */
#include "com/class_factory.h"

#include <unknwn.h>

#include <new>

#include "com/cls_main_object.h"
#include "com/com_object.h"
#include "com/module_state.h"

namespace qor::win32 {
namespace {

class ClsMainFactory final : public ComObject<Face<IClassFactory, IID_IClassFactory>> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Refused only after *object is nulled, so a failed call leaves no stale pointer behind.
        if (outer) return CLASS_E_NOAGGREGATION;
        return CreateClsMainObject(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        LockModule(lock != FALSE);
        return S_OK;
    }
};

}  // namespace

HRESULT GetClsMainFactory(REFIID iid, void** object) {
    return CreateAndAnswer<ClsMainFactory>(iid, object, [](ClsMainFactory*& created) {
        // nothrow makes a lack of memory a null pointer, reported as a status.
        created = new (std::nothrow) ClsMainFactory();
        return created ? S_OK : E_OUTOFMEMORY;
    });
}

}  // namespace qor::win32
