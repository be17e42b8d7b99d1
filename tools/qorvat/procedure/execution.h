// One invocation as it ended: what was asked, what ran, and how it ended;
// what the report prints and the journal records.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "base/exit_codes.h"
#include "base/invocation.h"
#include "procedure/category_names.h"
#include "procedure/procedures.h"
#include "procedure/statement_log.h"

namespace qor::qorvat {

enum class Ending { Planned, Committed, RolledBack, Refused, ConnectionFailed };

struct Execution {
    Mode mode = Mode::Plan;
    Procedure procedure = Procedure::Switch;
    bool offline = false;
    // The connection string without passwords, or what stands for it offline.
    std::string database;
    // The database as the server named it for the session; empty offline and before the connection.
    std::string serverDatabase;
    // The server as it names itself (SessionServer); empty offline and before the connection.
    std::string server;
    int32_t databaseKind = 0;
    std::string inputs;
    // The host's names of the codes: from the configuration before the
    // connection, from the host's dictionary after it; empty offline.
    CategoryNames names;
    // Why the codes stand without names, said once; empty when they have them.
    std::string namesNotRead;
    StatementLog journal;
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
// The same, with the failure and the message of a run that did not end
// well on problems (standard error) instead: a script that keeps the
// results and drops the rest still shows why.
void WriteReport(std::ostream& out, std::ostream& problems, const Execution& execution);
// The dialog's text that the report shows for the outcome; empty when none.
std::string ShownMessage(const Execution& execution);

}  // namespace qor::qorvat
