/*
 * Builds the journal's records from values the caller already holds. RunRecordOf takes the common
 * head from StampedRecord, has FillInputs copy what was chosen and FillOutcome how it ended, and
 * adds statements and messages itself. SnapshotRecordOf shares only that head and sets its outcome
 * directly. OutcomeOf and StatementRecordsOf do the translation from the tool's own types to the
 * journal's.
 */
#include "procedure/run_record_of.h"

#include <string_view>

#include "base/redaction.h"
#include "items/item_statements.h"

namespace qor::qorvat {
namespace {

// Needs a procedure to be set, since it is dereferenced without a check. Fills the categories of
// each procedure, the rates for an accepted transfer and the keys for items.
void FillInputs(const Invocation& inv, const std::optional<TransferPlan>& plan, const CategoryNames& names,
                journal::RunRecord& record) {
    // The entry of the host's list beside each code, as the add-in records it.
    const auto Category = [&](std::string role, std::optional<int16_t> code) {
        // An item's code is a place in the VAT list, the codes of the other procedures are places
        // in the tax list; the wrong list would put another category's name beside the code.
        const std::vector<std::string>& list = *inv.procedure == Procedure::Items ? names.vat : names.tax;
        // A code that was not given is recorded as -1, while the name lookup still gets the empty
        // optional.
        return journal::CategoryInput{std::move(role), code.value_or(-1), NameAt(list, code)};
    };
    switch (*inv.procedure) {
        case Procedure::Switch: {
            const SwitchInput& in = inv.switchInput;
            record.categories = {Category("newRates", in.newCat), Category("newRatesTo", in.toNewCat),
                                 Category("inUse", in.oldCat), Category("oldRatesTo", in.toOldCat)};
            return;
        }
        case Procedure::Transfer: {
            // With a plan, each regime adds two categories and one set of rates under its own
            // name: "normal" gives normalInUse and normalOldRatesTo, the same roles as the branch
            // without a plan writes.
            if (plan) {
                for (const RegimePlan& regime : plan->regimes) {
                    const std::string name = regime.name;
                    record.categories.push_back(Category(name + "InUse", regime.oldCat));
                    record.categories.push_back(Category(name + "OldRatesTo", regime.toOldCat));
                    record.rates.push_back({name, {regime.rates.begin(), regime.rates.end()}});
                }
                return;
            }
            // Refused before its rates were judged: the categories as given, the defaults the dialog presets.
            const TransferInput& in = inv.transfer;
            // Without --existing values the categories in use are recorded as 0 for normal and 1
            // for reduced. No rates are recorded on this path.
            record.categories = {Category("normalInUse", in.normal.existing.value_or(0)),
                                 Category("normalOldRatesTo", in.normal.oldRates),
                                 Category("reducedInUse", in.reduced.existing.value_or(1)),
                                 Category("reducedOldRatesTo", in.reduced.oldRates)};
            return;
        }
        case Procedure::Items:
            record.categories = {Category("new", inv.items.newCategory)};
            record.keys = inv.items.keyList;
            record.keyStatement = items::KeyStatement(inv.items.keyList);
            return;
    }
}

// The outcome is copied first and a raised failure then overrides it, so the order of the two
// parts matters.
void FillOutcome(const Execution& e, journal::RunRecord& record) {
    using journal::Outcome;
    record.status = e.outcome.status;
    // A message is kept as detail only when the verdict is not Success.
    record.detail = e.outcome.verdict == Verdict::Success ? "" : e.outcome.message;
    record.outcome = OutcomeOf(e.ending);
    if (!e.failure.empty()) {
        // A raised failure, not a status: the run was cut short wherever it stood.
        record.outcome = Outcome::Interrupted;
        // Clears the status copied above, so that a run cut short does not carry one beside its
        // failure text.
        record.status.reset();
        record.detail = e.failure;
    }
}

}  // namespace

journal::RunRecord StampedRecord(const journal::Stamp& stamp, std::string procedure) {
    journal::RunRecord record;
    record.time = stamp.localTime;
    record.user = stamp.user;
    record.computer = stamp.computer;
    record.program = kCompanionProgram;
    record.procedure = std::move(procedure);
    return record;
}

journal::RunRecord SnapshotRecordOf(const std::string& target, const std::string& database, const std::string& server,
                                    const journal::SnapshotTaken& snapshot, const journal::Stamp& stamp) {
    journal::RunRecord record = StampedRecord(stamp, "snapshot");
    record.target = target;
    record.database = database;
    record.server = server;
    record.snapshot = snapshot;
    record.outcome = journal::Outcome::Taken;
    record.status = 0;
    return record;
}

journal::RunRecord RunRecordOf(const Invocation& inv, const std::optional<TransferPlan>& plan, const Execution& e,
                               const journal::Stamp& stamp) {
    // Every mode but Plan is recorded as "run ". The std::string is needed because the conditional
    // alone yields a char pointer, which cannot be joined to another by +.
    journal::RunRecord record =
        StampedRecord(stamp, std::string(e.mode == Mode::Plan ? "plan " : "run ") + ProcedureName(e.procedure));
    record.target = DataSourceOf(e.database);
    record.database = e.serverDatabase;
    record.server = e.server;
    FillInputs(inv, plan, e.names, record);
    // Statements flagged as offline are left out, so the record's list stays empty.
    if (!e.offlineStatements) record.statements = StatementRecordsOf(e.journal.statements());
    FillOutcome(e, record);
    // This assigns the whole list, so it has to come before the lines that append; after them it
    // would drop the settings and statement notes.
    if (const std::string shown = ShownMessage(e); !shown.empty()) record.messages = {shown};
    if (!e.settingsWritten.empty()) record.messages.push_back(kSettingsWrittenPrefix + e.settingsWritten);
    for (const auto& [index, note] : e.statementNotes) record.messages.push_back(StatementNoteMessage(index, note));
    return record;
}

journal::Outcome OutcomeOf(Ending ending) {
    using journal::Outcome;
    switch (ending) {
        case Ending::Planned: return Outcome::Planned;
        case Ending::Committed: return Outcome::Committed;
        case Ending::RolledBack: return Outcome::RolledBack;
        case Ending::Refused: return Outcome::Refused;
        case Ending::ConnectionFailed: return Outcome::Interrupted;
    }
    // Reached only by a value that no case names; it counts as interrupted, like a failed
    // connection.
    return Outcome::Interrupted;
}

std::vector<journal::StatementRecord> StatementRecordsOf(const std::vector<StatementEntry>& statements) {
    std::vector<journal::StatementRecord> records;
    records.reserve(statements.size());
    for (const StatementEntry& s : statements) {
        journal::StatementRecord statement;
        statement.sql = s.sql;
        statement.rate = s.rate;
        statement.keys = s.keys;
        statement.status = s.status;
        statement.elapsedMs = s.elapsedMs;
        // A count of -1 means unknown and leaves the record's field untouched, while 0 is a known
        // count and is stored.
        if (s.rows >= 0) statement.rows = s.rows;
        statement.error = s.error;
        records.push_back(std::move(statement));
    }
    return records;
}

}  // namespace qor::qorvat
