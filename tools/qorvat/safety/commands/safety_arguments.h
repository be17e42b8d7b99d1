// The command lines of qorvat snapshot and qorvat check: the database
// options of the other procedures, and each command's own.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace qor::qorvat::safety {

struct DatabaseOptions {
    std::string connect;     // --connect
    std::string configPath;  // --config
    std::optional<int32_t> databaseKind;
};

struct SnapshotRequest {
    bool help = false;
    DatabaseOptions database;
    std::string out;  // --out
    // --key TABLE=COLUMN, for a table whose key is not AA.
    std::map<std::string, std::string> keyColumns;
    std::string journal;       // --journal: where the snapshot's record goes
    std::string settingsPath;  // --settings: the journal beside it
    bool replace = false;      // --replace: an earlier snapshot in --out may be written over
};

struct CheckRequest {
    bool help = false;
    DatabaseOptions database;
    std::string before;  // --before
    std::optional<int> run;
    std::string journal;       // --journal
    std::string settingsPath;  // --settings: the journal beside it
    std::string out;           // --out
    std::string codes;         // --codes: the e-books codes
    bool json = false;
    bool replace = false;  // --replace: an earlier report may be written over
    // --pass-over N,...: records of runs made on another company, and begun
    // records with no outcome, taken as not committed.
    std::set<int> passOver;
    // --same-server OLD=NEW: two names of one server (repeatable).
    std::set<std::string> sameServers;
};

// --same-server OLD=NEW, as qorvat names servers: OLD the name that the
// snapshot (or a record) gives, NEW the one the server gives now. Throws
// UsageError for a value without "=" or with an empty side.
void AddSameServer(const std::string& value, std::set<std::string>& sameServers);

// --pass-over N[,M...]: run numbers of 1 or more, added to those given. Throws UsageError.
void AddPassOver(const std::string& value, std::set<int>& passOver);

// The words after "snapshot" and "check". Throw UsageError.
SnapshotRequest ParseSnapshotArguments(int argc, const char* const* argv);
CheckRequest ParseCheckArguments(int argc, const char* const* argv);

// --journal, else the journal beside --settings, else in the current folder.
std::string CheckJournalPath(const CheckRequest& request);
std::string SnapshotJournalPath(const SnapshotRequest& request);
// --out, else beside the snapshot, named for the run and the time of the
// check: night.json, run 3 -> night.run-3.2026-12-26T0314Z.check.html.
std::string CheckReportPath(const CheckRequest& request, int run, const std::string& checkedAt);
// The time in a report's name, UTC to the minute, with no character that
// Windows refuses in a file name: 2026-12-26T0314Z.
std::string ReportNameTime(std::chrono::system_clock::time_point when);
// --codes, else the file shipped beside the program.
std::string CheckCodesPath(const CheckRequest& request, const std::string& programFolder);

std::string SnapshotHelpText();
std::string CheckHelpText();

}  // namespace qor::qorvat::safety
