// The gate of the entry methods: only an administrator (and, where asked, a
// session level above 502) may run a procedure.
#pragma once

#include <cstdint>
#include <optional>

#include "host/host_model.h"
#include "ui/message_box.h"

namespace qor {

inline constexpr int32_t kMinimumSessionLevelExclusive = 502;

enum class RightsRule { AdministratorOnly, LevelThenAdministrator };

struct RightsVerdict {
    bool allowed = false;
    // The SessionLevel the check read; none when the rule does not ask it.
    std::optional<int32_t> sessionLevel;
    explicit operator bool() const { return allowed; }
};

// Allowed when the rights suffice; otherwise the refusal message has been
// shown. The level is asked first, and IsAdmin not at all when the level fails.
RightsVerdict CheckRights(HostSession& session, RightsRule rule, ui::MessageBoxPort& messages);

}  // namespace qor
