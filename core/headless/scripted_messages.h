// Message boxes without a screen: every box is recorded. An OK box is
// answered OK; a Yes/No box takes the next queued answer, Yes when the queue
// is empty.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "ui/message_box.h"

namespace qor::headless {

class ScriptedMessageBoxes : public ui::MessageBoxPort {
public:
    ui::Answer Show(const ui::Message& message) override;

    void QueueAnswer(ui::Answer answer) { answers_.push_back(answer); }
    // Called for every box before it is answered (a test can act, or throw).
    void OnShow(std::function<void(const ui::Message&)> observer) { observer_ = std::move(observer); }

    const std::vector<ui::Message>& shown() const { return shown_; }
    std::vector<std::string> texts() const;
    void Clear() { shown_.clear(); }

private:
    std::deque<ui::Answer> answers_;
    std::vector<ui::Message> shown_;
    std::function<void(const ui::Message&)> observer_;
};

}  // namespace qor::headless
