// The user's decimal and group separators from the user's locale.
#pragma once

#include "settings/profile_store.h"

namespace qor::win32 {

class Win32NumberFormat : public settings::NumberFormatPort {
public:
    settings::NumberFormat UserFormat() override;
};

}  // namespace qor::win32
