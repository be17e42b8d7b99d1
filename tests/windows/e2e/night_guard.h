// The night's order around each of the real DLL's three runs: qorvat's
// snapshot of the database before the run, and qorvat's check of that run,
// against the same server, after it. qorvat is the Windows program, on
// Wine's ODBC as the DLL is; without it (the 32-bit pass) nothing is guarded.
#pragma once

#include <string>

#include "driver/companion_process.h"
#include "e2e/e2e_context.h"

namespace qor::e2e {

class NightGuard {
public:
    // Takes the snapshot of database, named for the run.
    NightGuard(Context& context, std::string database, std::string name);
    // Checks the run the DLL appended to its journal since the snapshot.
    void Check();

private:
    // How qorvat reaches the run's database: the server the DLL uses.
    std::wstring ConnectWords() const;

    Context& context_;
    std::string database_;
    std::string name_;
    win32::driver::NightFiles files_;
    // The run's number in the journal: one more than the records before it.
    int run_ = 0;
    bool taken_ = false;
};

}  // namespace qor::e2e
