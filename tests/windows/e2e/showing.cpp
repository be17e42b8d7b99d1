#include "e2e/showing.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "driver/message_boxes.h"
#include "driver/user_input.h"
#include "driver/wait_until.h"

namespace qor::e2e {
namespace {

using namespace std::chrono_literals;
namespace drv = win32::driver;

BOOL CALLBACK CloseOne(HWND window, LPARAM) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // Posted, not sent, so a busy window cannot block the rescuing thread. Windows of other
    // processes are left alone.
    if (process == GetCurrentProcessId() && IsWindowVisible(window)) PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
}

// No to a question (nothing runs), OK to anything else; then the close box of every window left.
void RescueOnce() {
    if (HWND box = drv::FindMessageBox()) {
        const int id = GetDlgItem(box, IDNO) ? IDNO : IDOK;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
        std::this_thread::sleep_for(300ms);
        return;
    }
    EnumWindows(CloseOne, 0);
    std::this_thread::sleep_for(300ms);
}

}  // namespace

ShowingOutcome RunShowing(const std::function<HRESULT()>& entry, const std::function<void()>& script) {
    ShowingOutcome outcome;
    std::atomic<bool> entryReturned{false};
    std::thread user([&] {
        try {
            script();
        } catch (const std::exception& e) {
            outcome.scriptFailure = e.what();
        }
        // The entry method still records the run after its dialog has gone: on a loaded
        // machine that takes a while, and only a show that outlasts the bound is rescued.
        drv::WaitUntil([&] { return entryReturned.load(); });
        while (!entryReturned) {
            outcome.rescued = true;
            RescueOnce();
        }
    });
    outcome.hr = entry();
    entryReturned = true;
    user.join();
    return outcome;
}

void ExpectShowingEnded(wintest::Checks& checks, const std::string& scenario, const ShowingOutcome& outcome) {
    checks.expect(outcome.scriptFailure.empty(), scenario + ": the user's steps ran to their end", outcome.scriptFailure);
    checks.expect(!outcome.rescued, scenario + ": the dialog ended by the user's own last step");
    char hr[16];
    std::snprintf(hr, sizeof hr, "0x%08lX", static_cast<unsigned long>(outcome.hr));
    checks.expect(outcome.hr == S_OK, scenario + ": the entry method returned S_OK", hr);
}

}  // namespace qor::e2e
