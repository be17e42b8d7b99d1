#include "com/box_watcher.h"

#include <chrono>

#include "driver/driver_error.h"
#include "driver/message_boxes.h"
#include "host_adapters/wide_text.h"

namespace qor::wintest {

namespace drv = win32::driver;

// The thread may enter run() at once, so the members that run() uses have to be initialised before
// thread_.
BoxWatcher::BoxWatcher() : thread_([this] { run(); }) {}

BoxWatcher::~BoxWatcher() { stop(); }

std::vector<SeenBox> BoxWatcher::stop() {
    running_ = false;
    // The destructor calls stop() again after an explicit call; the joinable test makes that
    // second call skip the join.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

void BoxWatcher::run() {
    while (running_) {
        // A short look each time, so that stop() is not kept waiting.
        drv::MessageBoxSeen shown;
        if (!drv::TryWaitForMessageBox(shown, std::chrono::milliseconds(50))) continue;
        SeenBox box{win32::Utf8ToWide(shown.title), win32::Utf8ToWide(shown.text), {}, shown.icon != 0};
        for (const std::string& button : shown.buttons) box.buttons.push_back(win32::Utf8ToWide(button));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(box);
        }
        // The first button: OK, or Yes. A box that stays after it is seen again, and counted again.
        try {
            drv::Answer(shown, GetDlgItem(shown.window, IDOK) ? IDOK : IDYES);
        } catch (const drv::DriverError&) {
        }
    }
}

}  // namespace qor::wintest
