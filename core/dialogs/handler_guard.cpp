#include "dialogs/handler_guard.h"

namespace qor::dialogs {

void ShowRaisedFailure(ui::MessageBoxPort& messages, const std::string& doing, const std::string& description) noexcept {
    try {
        messages.Show(ui::Message{doing + ": " + description, std::nullopt, ui::Buttons::Ok, ui::Icon::Stop});
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

void RunGuarded(ui::MessageBoxPort& messages, const std::string& doing, const std::function<void()>& action) noexcept {
    try {
        action();
    } catch (const std::exception& failure) {
        ShowRaisedFailure(messages, doing, failure.what());
    } catch (...) {
        ShowRaisedFailure(messages, doing, "άγνωστο σφάλμα");
    }
}

}  // namespace qor::dialogs
