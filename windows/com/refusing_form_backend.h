// The form backend of a build without the Win32 forms: every form it is asked
// for fails with a clear error instead of showing nothing.
#pragma once

#include "ui/form.h"

namespace qor::win32 {

class RefusingFormBackend : public ui::FormBackend {
public:
    std::unique_ptr<ui::Form> Create(const ui::FormSpec& spec, ui::FormHandlers handlers) override;
};

}  // namespace qor::win32
