/*
 * Builds the Win32 ports first, then binds them into a Platform and passes that, with the dialog
 * factory, to the Component.
 */
#include "com/component_instance.h"

#include "composition/standard_dialogs.h"
#include "forms/win32_form_backend.h"

namespace qor::win32 {

AddinRuntime::AddinRuntime(HMODULE module)
    : profile_(module),
      journal_(module),
      forms_(std::make_unique<Win32FormBackend>()),
      dialogs_(std::make_unique<StandardDialogs>()),
      component_(Platform{*forms_, messages_, profile_, numbers_, journal_}, *dialogs_) {}

}  // namespace qor::win32
