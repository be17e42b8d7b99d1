// The wait cursor of a long run, on real windows: a trigger makes every row
// of the item update sleep, the mouse rests on the item dialog's button, and
// the cursor is read (GetCursorInfo) from this thread while the dialog's
// thread is held by the update. Runs after the item scenario, on its
// database, and moves the same items back to category 1.
#include <chrono>
#include <string>
#include <thread>

#include "driver/message_boxes.h"
#include "driver/user_input.h"
#include "driver/wait_until.h"
#include "driver/window_search.h"
#include "e2e/box_expect.h"
#include "e2e/db_rows.h"
#include "e2e/e2e_context.h"
#include "e2e/entry_calls.h"
#include "e2e/showing.h"
#include "standin/host_objects/host_objects.h"

namespace qor::e2e {
namespace {

namespace drv = win32::driver;
using namespace std::chrono_literals;

constexpr const char* kCaption = "Μεταβολή κατηγορίας ΦΠΑ ειδών";
constexpr const char* kDatabase = "qor_e2e_items";
// Four rows move (items 1, 11, 12 and 101): about two seconds of update.
const char* const kSlowTrigger[] = {
    "SET SESSION sql_mode = 'STRICT_TRANS_TABLES'",
    "DROP TRIGGER IF EXISTS qor_slow_update",
    "CREATE TRIGGER qor_slow_update BEFORE UPDATE ON material FOR EACH ROW SET @qor_slept = SLEEP(0.5)",
};

HCURSOR CursorNow() {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// What a check's detail calls the cursor.
std::string CursorName(HCURSOR cursor) {
    if (!cursor) return "no cursor";
    if (cursor == LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW))) return "the arrow";
    if (cursor == LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT))) return "the wait cursor";
    return "another cursor";
}

// A press and release of the left button on the window, as Click does, but
// without waiting for the dialog's thread: it is to stay busy meanwhile.
void PressWithoutWaiting(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    SetForegroundWindow(GetAncestor(window, GA_ROOT));
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    INPUT press[2]{};
    press[0].type = press[1].type = INPUT_MOUSE;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &press[0], sizeof(INPUT));
    std::this_thread::sleep_for(30ms);
    SendInput(1, &press[1], sizeof(INPUT));
}

int64_t ExecuteAll(standin::StandinSession& session, const char* const (&statements)[3]) {
    for (const char* sql : statements) {
        int32_t unused = 0;
        if (const int32_t status = session.ExecuteSql(sql, Value::null(), unused); status != 0) return status;
    }
    return 0;
}

}  // namespace

void RunBusyCursorScenario(Context& context) {
    auto& checks = context.checks;
    const HCURSOR wait = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
    const HCURSOR arrow = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    try {
        {
            const auto db = context.Connect(kDatabase);
            checks.expect(ExecuteAll(*db, kSlowTrigger) == 0, "busy cursor: a trigger makes the item update slow");
        }
        const auto session = context.Connect(kDatabase, "1,101", 2);
        bool arrowBefore = false, waitDuring = false, arrowAtTheMessage = false;
        std::string cursorBefore, cursorAtTheMessage;
        int samplesDuring = 0;
        const auto outcome = RunShowing(
            [&] { return CallUpdateVatCateg(context, session); },
            [&] {
                const HWND form = drv::WaitForWindow(kCaption);
                const HWND chosen = drv::FindControlByName(form, "cmbNewVATCateg");
                drv::ChooseEntry(chosen, 1);
                const HWND change = drv::FindControlByName(form, "cmdVATCategChange");
                // The mouse over the button, the dialog idle: its own cursor.
                RECT rect{};
                GetWindowRect(change, &rect);
                SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
                arrowBefore = drv::WaitUntil([&] { return drv::Settle(form) && CursorNow() == arrow; });
                cursorBefore = CursorName(CursorNow());

                PressWithoutWaiting(change);
                // Sampled until the outcome's message shows.
                drv::WaitUntil(
                    [&] {
                        ++samplesDuring;
                        if (CursorNow() == wait) waitDuring = true;
                        return drv::FindMessageBox() != nullptr;
                    },
                    drv::kPatience, 20ms);
                // The message is read with the arrow, the mouse where it was.
                arrowAtTheMessage = drv::WaitUntil([&] { return CursorNow() == arrow; });
                cursorAtTheMessage = CursorName(CursorNow());
                context.Picture(nullptr, "busy-cursor-message");
                MeetBox(context, "busy cursor: the slow change reports its success",
                        {"Η διαδικασία ολοκληρώθηκε επιτυχώς", kApplicationTitle, 1, 64}, IDOK);
                checks.expect(drv::WaitUntilGone(form), "busy cursor: the dialog closes itself after the change");
            });
        ExpectShowingEnded(checks, "busy cursor", outcome);
        checks.expect(arrowBefore, "busy cursor: the arrow over the idle dialog", cursorBefore);
        checks.expect(waitDuring, "busy cursor: the wait cursor over the dialog during the slow update",
                      std::to_string(samplesDuring) + " samples before the message");
        checks.expect(arrowAtTheMessage, "busy cursor: the arrow again at the outcome message", cursorAtTheMessage);
        const auto db = context.Connect(kDatabase);
        const auto after = CategoriesOf(*db, "material", "vatctgr", "aa");
        checks.expect(after.at(1) == 1 && after.at(11) == 1 && after.at(12) == 1 && after.at(101) == 1,
                      "busy cursor: the slow update moved the items back to category 1", Describe(after));
        int32_t unused = 0;
        db->ExecuteSql("DROP TRIGGER qor_slow_update", Value::null(), unused);
    } catch (const std::exception& e) {
        checks.expect(false, "busy cursor scenario", e.what());
    }
}

}  // namespace qor::e2e
