// A qorvat plan or run as the journal keeps it: the same record the add-in's
// dialogs write, filled from the command line and what the run did.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journal/journal_port.h"
#include "journal/run_record.h"
#include "procedure/execution.h"
#include "procedure/procedures.h"
#include "run_journal/statement_note.h"

namespace qor::qorvat {

inline constexpr const char* kCompanionProgram = "qorvat";
// The message of a run's record that says what it wrote into the settings
// file, for the undo to say what it leaves there.
inline constexpr const char* kSettingsWrittenPrefix = "settings file: ";

// plan: the transfer's judged inputs, when they were accepted.
journal::RunRecord RunRecordOf(const Invocation& invocation, const std::optional<TransferPlan>& plan,
                               const Execution& execution, const journal::Stamp& stamp);

// A record of qorvat's with its stamp and procedure, the rest to fill.
journal::RunRecord StampedRecord(const journal::Stamp& stamp, std::string procedure);

// qorvat snapshot as the journal keeps it: its data source as the target,
// its database as the server named it, the server as it names itself, its
// digest, its server time and its file; no statements.
journal::RunRecord SnapshotRecordOf(const std::string& target, const std::string& database, const std::string& server,
                                    const journal::SnapshotTaken& snapshot, const journal::Stamp& stamp);

// The record's outcome of a run or an undo that ended so; a connection that
// failed is an interrupted run.
journal::Outcome OutcomeOf(Ending ending);

// The statements a command sent, as the record lists them.
std::vector<journal::StatementRecord> StatementRecordsOf(const std::vector<StatementEntry>& statements);

}  // namespace qor::qorvat
