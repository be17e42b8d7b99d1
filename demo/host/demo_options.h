// The demo host's command line:
//   qor_demo_host.exe [--config FILE] [--not-admin] [--level N] [--walkthrough SHOTS-FOLDER]
//                     [--companion QORVAT.EXE]
// Without --config the file qor_demo_host.conf beside the program is read.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qor::demo {

struct DemoOptions {
    std::wstring configPath;  // empty: beside the program
    std::optional<bool> administrator;
    std::optional<int> sessionLevel;
    std::wstring walkthroughShots;  // empty: no walk-through
    bool walkthrough = false;
    // qorvat.exe, for the walk-through's snapshots and checks; empty: none.
    std::wstring companion;
};

// Throws std::invalid_argument for an unknown option or a missing value.
DemoOptions ParseDemoOptions(const std::vector<std::wstring>& args);

}  // namespace qor::demo
