/*
 * Keeps failures inside the dialogs by turning them into messages. RateChangeHandlers wraps
 * activation and execution in RunGuarded, which catches what the action throws and passes a text
 * to ShowRaisedFailure, the last stop, which swallows even a failure to show it.
 */
#include "dialogs/handler_guard.h"

namespace qor::dialogs {

void ShowRaisedFailure(ui::MessageBoxPort& messages, const std::string& doing, const std::string& description) noexcept {
    try {
        // Built inside the try as well: joining the strings can itself throw, and an exception
        // leaving a noexcept function ends the process.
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

ui::FormHandlers RateChangeHandlers(ui::MessageBoxPort& messages, std::function<void()> load,
                                    std::function<void()> loadDefaults, std::function<void()> execute,
                                    std::function<void()> hide) {
    ui::FormHandlers handlers;
    // Passed on unguarded, as hide is below, so the caller's load function has to contain its own
    // failures.
    handlers.load = std::move(load);
    handlers.activate = [&messages, loadDefaults = std::move(loadDefaults)] {
        RunGuarded(messages, "Σφάλμα κατά την προετοιμασία της φόρμας", loadDefaults);
    };
    handlers.click["ID_EXECUTE"] = [&messages, execute = std::move(execute)] {
        RunGuarded(messages, "Σφάλμα κατά την εκτέλεση", execute);
    };
    handlers.click["ID_CANCEL"] = std::move(hide);
    return handlers;
}

}  // namespace qor::dialogs
