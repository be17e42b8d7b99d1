// The scripted walk-through: a second thread that uses the host's window
// and the add-in's real dialogs as an administrator would, takes a
// screenshot of every dialog and message, and closes the host at the end.
// One line per step ("ok - ..." or "not ok - ...") goes to the log.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "addin_caller.h"
#include "dialog_driver.h"

namespace qor::demo {

class Walkthrough {
public:
    // shots: folder of the screenshots and of walkthrough.log.
    Walkthrough(HWND host, std::wstring shots);
    Walkthrough(const Walkthrough&) = delete;
    Walkthrough& operator=(const Walkthrough&) = delete;
    ~Walkthrough();

    // qorvat.exe and the stand-in configuration it reads the company database
    // from: each run gets its snapshot before it and its check after it.
    void SetCompanion(std::wstring program, std::wstring config) {
        companion_ = std::move(program);
        companionConfig_ = std::move(config);
    }
    const std::wstring& companion() const { return companion_; }
    const std::wstring& companionConfig() const { return companionConfig_; }
    const std::wstring& shots() const { return shots_; }

    void Start();
    // From the host's thread after each procedure.
    void ProcedureDone(Procedure procedure, const CallOutcome& outcome);
    // Joins the thread; true when every step reached its expected end.
    bool Finish();

    // Used by the steps.
    DialogDriver& driver() { return driver_; }
    HWND host() const { return host_; }
    bool Check(bool passed, const std::string& step);
    // Waits for the next procedure to end; false after the limit or when it failed.
    bool WaitForProcedure(Procedure procedure, const std::string& step);
    void Log(const std::string& line);

private:
    void Run();

    HWND host_;
    std::wstring shots_;
    std::wstring companion_;
    std::wstring companionConfig_;
    DialogDriver driver_;
    std::ofstream log_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<Procedure, CallOutcome>> outcomes_;
    bool failed_ = false;
    std::thread thread_;
};

// The steps, in order; each returns false to stop the walk-through.
bool RunWalkthroughSteps(Walkthrough& walk);

}  // namespace qor::demo
