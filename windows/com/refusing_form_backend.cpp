/*
 * Answers each request for a form with an exception naming that form; the handlers go unused.
 */
#include "com/refusing_form_backend.h"

#include <stdexcept>

namespace qor::win32 {

std::unique_ptr<ui::Form> RefusingFormBackend::Create(const ui::FormSpec& spec, ui::FormHandlers /*handlers*/) {
    throw std::runtime_error("The form " + spec.name + " cannot be shown: this build has no Win32 forms");
}

}  // namespace qor::win32
