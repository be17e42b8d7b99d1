// One run of a procedure as the journal keeps it: who ran what, when, with
// which inputs, every statement sent and how the run ended. Filled by the
// add-in's dialogs and by the command-line companion alike. It never holds
// a password or a connection string of its own making; the texts that come
// from outside are scrubbed as the record is written (record_format.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/addin_version.h"
#include "journal/journal_port.h"

namespace qor::journal {

inline constexpr const char* kAddinProgram = "QorERPSwitchTAXCategory.dll";

// Failed: a statement run outside a unit of work (the item change) returned
// a non-zero status; there was nothing to roll back. Planned: a run that
// rolls back by design (the companion's preview). Begun: the record written
// just before the commit (or the item change's one statement), so that a
// run killed between its commit and its outcome's record still leaves a
// trace; its outcome follows in a second record with the same id. Taken:
// a snapshot written whole; it changed nothing, so it committed nothing.
enum class Outcome { Committed, RolledBack, Refused, Interrupted, Failed, Planned, Begun, Taken };

// A chosen category: its role in the run, its code (-1: none chosen) and the
// entry of the host's list at that code (empty when there is none).
struct CategoryInput {
    std::string role;
    int32_t code = -1;
    std::string text;
};

// The rates of one regime, high, low and super-reduced; 0 for none given.
struct RegimeRates {
    std::string regime;
    std::vector<double> rates;
};

struct StatementRecord {
    std::string sql;
    // The rate bound to the statement's '?', when it has one.
    std::optional<double> rate;
    // The host's status; none when the call raised a failure instead.
    std::optional<int32_t> status;
    int64_t elapsedMs = 0;
    // Rows touched, where the one who ran it knows.
    std::optional<int64_t> rows;
    // A failure raised by the call, or the driver's message.
    std::string error;
    // The texts bound after the rate that name the rows, each once (the
    // companion's undo of a table whose keys are no whole numbers); a
    // statement without them goes without the field.
    std::vector<std::string> keys;
};

// The run that an undo took back: its number among the journal's records
// (from 1, as the journal's reader counts them), its time and procedure, so
// that it can be found again even when lines were added to the file later.
struct UndoneRun {
    int32_t run = 0;
    std::string time;
    std::string procedure;
};

// A snapshot that the companion took of the books before a run: the
// SHA-256 of its file as written, the server's clock when it was read and
// the file's name. Its record's place in the journal places the snapshot
// among the runs, and its digest vouches for the file.
struct SnapshotTaken {
    std::string sha256;
    std::string serverTime;
    std::string file;
};

struct RunRecord {
    // Local time with its offset from UTC, ISO 8601: 2025-03-01T22:14:05.120+02:00.
    std::string time;
    // The run's own name, the same in its begun record and in its outcome's,
    // which is how a reader pairs the two; empty: the record goes without
    // the field, as records written before it did.
    std::string id;
    std::string user;
    std::string computer;
    std::string program = kAddinProgram;
    std::string version = AddinVersion();
    // What the rights check read; none where it did not ask.
    std::optional<int32_t> sessionLevel;
    // The entry method (ERPDoActions, NewVATApply, UpdateVATCateg) or the
    // companion's command.
    std::string procedure;
    // Where the statements went, for a caller that chose it (the companion:
    // its connection without any password); empty for the add-in, which
    // runs on the host's own connection.
    std::string target;
    // The database as the server named it for the session (the companion
    // asks it); empty for the add-in, and the record then goes without the
    // field, as records written before it did.
    std::string database;
    // The server as it names itself (or as the companion's configuration
    // names it); empty for the add-in and in records written before it was
    // kept, which then go without the field.
    std::string server;

    std::vector<CategoryInput> categories;
    std::vector<RegimeRates> rates;
    std::optional<std::string> keys;
    std::optional<std::string> keyStatement;
    // Only an undo's record names the run it took back.
    std::optional<UndoneRun> undoes;
    // Only a snapshot's record has one; the others' records go without the field.
    std::optional<SnapshotTaken> snapshot;

    std::vector<StatementRecord> statements;

    Outcome outcome = Outcome::Interrupted;
    // The run's status: 0, the failing statement's, or the refusal's.
    std::optional<int32_t> status;
    // The refusal text, the failing step's text or the raised failure's description.
    std::string detail;
    // The boxes the user was shown after the confirmation, the outcome's last.
    std::vector<std::string> messages;
    // What the bookkeeping failed to note (out of memory, say): "stamp",
    // "inputs", "statements", "messages", "outcome", "begun" (the record
    // before the commit could not be written). Empty for a whole record.
    std::vector<std::string> missed;
    // A journal's place that was set but not taken, and why: one set where
    // users may write it, or one that could not be read whole. The record
    // went to the next place; this is how the auditor learns of the other.
    std::vector<std::string> passedOver;
    // The places this record was tried in before the one that took it, and
    // why each did not: a record that is not where the auditor looks first
    // says so, and says why.
    std::vector<DivertedFrom> divertedFrom;
};

const char* OutcomeName(Outcome outcome);

// A new run's id: 32 hexadecimal digits, random, never derived from who ran it.
std::string NewRunId();

}  // namespace qor::journal
