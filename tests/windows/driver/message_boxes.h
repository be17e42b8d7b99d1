// The message boxes of this process as a user meets them: waited for, read
// (title, text, buttons, icon) and answered with one of their buttons.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "driver/wait_until.h"

namespace qor::win32::driver {

// The icon's message-box flag value: 0 none, 16 stop, 32 question,
// 48 exclamation, 64 information, -1 an icon of another kind.
struct MessageBoxSeen {
    HWND window = nullptr;
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    int icon = 0;
};

// The next box, read once it is ready for the user: its buttons are there and
// its thread answers from the box's own loop. Throws DriverError when no box
// shows within the timeout.
MessageBoxSeen WaitForMessageBox(std::chrono::milliseconds timeout = kPatience);
// False when no box shows within the timeout (nothing thrown).
bool TryWaitForMessageBox(MessageBoxSeen& box, std::chrono::milliseconds timeout);
// Null when no box is shown now.
HWND FindMessageBox();
// Presses the button with this identifier (IDOK, IDYES, IDNO) and waits for the box to go.
void Answer(const MessageBoxSeen& box, int buttonId);

}  // namespace qor::win32::driver
