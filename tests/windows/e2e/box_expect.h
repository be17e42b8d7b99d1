// A message box as the user must see it: text, title, number of buttons, icon.
#pragma once

#include <string>

#include "driver/message_boxes.h"
#include "support/check.h"

namespace qor::e2e {

// The title of a box that has none of its own.
inline constexpr const char* kApplicationTitle = "QorSwitchTAXCategory";

struct ExpectedBox {
    std::string text;
    std::string title;
    std::size_t buttons;
    int icon;  // message-box flag value, 0 for none
};

// Waits for the next box, checks it (one line), keeps its picture, answers it with answerId.
void MeetBox(struct Context& context, const std::string& what, const ExpectedBox& expected, int answerId,
             const std::string& picture = {});

}  // namespace qor::e2e
