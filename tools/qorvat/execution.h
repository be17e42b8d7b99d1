// One invocation as it ended: what was asked, what ran, and how it ended;
// what the report prints and the journal records. Exit codes for scripts.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "category_names.h"
#include "invocation.h"
#include "journal.h"
#include "procedures.h"

namespace qor::companion {

inline constexpr int kExitDone = 0;        // committed, or planned
inline constexpr int kExitUsage = 2;       // the command line (or a file it names) is wrong
inline constexpr int kExitRefused = 3;     // input refused as the dialogs refuse it; nothing ran
inline constexpr int kExitFailed = 4;      // a statement (or a read) failed; rolled back
inline constexpr int kExitConnection = 5;  // the database could not be reached
inline constexpr int kExitHostFailure = 6; // the host raised a failure mid-way; rolled back
inline constexpr int kExitDeclined = 10;   // the question before the run was not answered yes; nothing ran
inline constexpr int kExitInterrupted = 130; // stopped by SIGINT (Ctrl+C); rolled back
inline constexpr int kExitTerminated = 143;  // stopped by SIGTERM (Ctrl+Break); rolled back

enum class Ending { Planned, Committed, RolledBack, Refused, ConnectionFailed };

struct Execution {
    Mode mode = Mode::Plan;
    Procedure procedure = Procedure::Switch;
    bool offline = false;
    // The connection string without passwords, or what stands for it offline.
    std::string database;
    // The database as the server named it for the session; empty offline and before the connection.
    std::string serverDatabase;
    int32_t databaseKind = 0;
    std::string inputs;
    // The host's names of the codes: from the configuration before the
    // connection, from the host's dictionary after it; empty offline.
    CategoryNames names;
    // Why the codes stand without names, said once; empty when they have them.
    std::string namesNotRead;
    Journal journal;
    // The statements are the offline host's (a plan --offline, or a refusal
    // found before connecting): none of them reached a database.
    bool offlineStatements = false;
    Outcome outcome;
    Ending ending = Ending::Planned;
    // A failure raised by the host or the driver rather than returned as a status.
    std::string failure;
    // What a statement's figures alone would leave unclear, by its index.
    std::map<std::size_t, std::string> statementNotes;
    // What a committed transfer wrote into the settings file; empty when nothing.
    std::string settingsWritten;
    // The exit code of a stop request (Ctrl+C, SIGTERM) that cut the run short; 0: none did.
    int stopExitCode = 0;
};

int ExitCode(const Execution& execution);
const char* EndingText(Ending ending);

// What the terminal (or a script) reads.
void WriteReport(std::ostream& out, const Execution& execution);
// The dialog's text that the report shows for the outcome; empty when none.
std::string ShownMessage(const Execution& execution);

}  // namespace qor::companion
