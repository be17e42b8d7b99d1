// One modal showing of the add-in: the entry method runs on this thread
// (it returns only when its dialog has gone) while the user's script runs
// on a second one. When the script fails, or the dialog stays after the
// script has ended, whatever is still shown is closed so that the entry
// method returns and the run goes on.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "support/check.h"

namespace qor::e2e {

struct ShowingOutcome {
    HRESULT hr = E_FAIL;
    // Empty when the script ran to its end.
    std::string scriptFailure;
    bool rescued = false;
};

ShowingOutcome RunShowing(const std::function<HRESULT()>& entry, const std::function<void()>& script);

// Reports the outcome as checks named after the scenario.
void ExpectShowingEnded(wintest::Checks& checks, const std::string& scenario, const ShowingOutcome& outcome);

}  // namespace qor::e2e
