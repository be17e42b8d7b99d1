// The dialogs run inside the host's process: no failure may leave an event
// handler, because the form would unload and the failure would reach the
// host. A guarded handler tells the user what failed and goes on.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "ui/form.h"
#include "ui/message_box.h"

namespace qor::dialogs {

// The user reads doing (what the dialog was doing) and the description.
void ShowRaisedFailure(ui::MessageBoxPort& messages, const std::string& doing, const std::string& description) noexcept;

// Runs action; a failure it raises is shown, not passed on.
void RunGuarded(ui::MessageBoxPort& messages, const std::string& doing, const std::function<void()>& action) noexcept;

// The handlers both rate-change dialogs share: load, the defaults on every
// activation, "Εκτέλεση" and "Τέλος"; activation and execution guarded.
ui::FormHandlers RateChangeHandlers(ui::MessageBoxPort& messages, std::function<void()> load,
                                    std::function<void()> loadDefaults, std::function<void()> execute,
                                    std::function<void()> hide);

}  // namespace qor::dialogs
