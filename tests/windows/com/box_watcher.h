// Answers the message boxes of this process from a second thread, as a user
// would: it waits for each box, reads its title, text and buttons, and
// presses the first button. Lets a test see the refusal message without a
// person at the screen.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qor::wintest {

struct SeenBox {
    std::wstring title;
    std::wstring text;
    std::vector<std::wstring> buttons;
    bool hasIcon = false;
};

class BoxWatcher {
public:
    BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;
    ~BoxWatcher();
    // Stops watching and returns every box seen, in order.
    std::vector<SeenBox> stop();

private:
    void run();
    std::atomic<bool> running_{true};
    std::mutex mutex_;
    std::vector<SeenBox> seen_;
    std::thread thread_;
};

}  // namespace qor::wintest
