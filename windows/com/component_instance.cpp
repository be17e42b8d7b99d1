#include "com/component_instance.h"

#ifdef QOR_HAVE_WIN32_FORMS
#include "forms/win32_form_backend.h"
#else
#include "com/refusing_form_backend.h"
#endif

namespace qor::win32 {

std::unique_ptr<ui::FormBackend> MakeFormBackend(HMODULE /*module*/) {
#ifdef QOR_HAVE_WIN32_FORMS
    return std::make_unique<Win32FormBackend>();
#else
    return std::make_unique<RefusingFormBackend>();
#endif
}

AddinRuntime::AddinRuntime(HMODULE module)
    : profile_(module),
      forms_(MakeFormBackend(module)),
      dialogs_(MakeDialogFactory()),
      component_(Platform{*forms_, messages_, profile_, numbers_}, *dialogs_) {}

}  // namespace qor::win32
