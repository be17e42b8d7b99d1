/*
 * Records each message before anything else happens, so an observer that throws leaves the box in
 * the record and the queued answer unused.
 */
#include "headless/scripted_messages.h"

namespace qor::headless {

ui::Answer ScriptedMessageBoxes::Show(const ui::Message& message) {
    shown_.push_back(message);
    if (observer_) observer_(message);
    if (message.buttons != ui::Buttons::YesNo) return ui::Answer::Ok;
    ui::Answer answer = ui::Answer::Yes;
    // Only Yes/No boxes reach the queue; an OK box does not use up an answer.
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    return answer;
}

std::vector<std::string> ScriptedMessageBoxes::texts() const {
    std::vector<std::string> result;
    result.reserve(shown_.size());
    for (const ui::Message& m : shown_) result.push_back(m.text);
    return result;
}

}  // namespace qor::headless
