// A run as its journal record tells it: which procedure, with which
// categories and rates, which regimes ran. The record is a claim that the
// check sets against the rows; reading it judges nothing but its shape.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "json/json_value.h"

namespace qor::qorvat::safety {

// A record the check cannot take as a run it knows how to check.
class ClaimError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class RunKind { Switch, Transfer, Items };

struct ClaimedCategory {
    std::string role;
    int32_t code = -1;
    std::string text;  // the host list's entry, when the record has it
};

// One regime of a transfer: its category in use, its old-rates category and
// its new rates (high, low, super-reduced; 0 for none). ran: its copy of the
// rates is among the run's statements.
struct ClaimedRegime {
    std::string name;  // "normal", "reduced"
    int32_t inUse = -1;
    int32_t oldRatesTo = -1;
    std::array<double, 3> rates{};
    bool ran = false;
};

struct ClaimedStatement {
    std::string sql;
    std::optional<double> rate;
    std::optional<int64_t> rows;
    std::optional<int64_t> status;
    // The keys of the rows it took, where its run read them apart from it.
    std::vector<std::string> keys;
};

struct RunClaim {
    int number = 0;  // its place among the journal's records, from 1, as qorvat journal counts
    std::string time, user, computer, program, version, procedure, outcome;
    RunKind kind = RunKind::Switch;
    std::vector<ClaimedCategory> categories;
    std::vector<ClaimedStatement> statements;

    // The switch: the rows of oldCat go to toOldCat, then those of newCat to toNewCat.
    int32_t newCat = -1, toNewCat = -1, oldCat = -1, toOldCat = -1;
    // The transfer: normal, then reduced, in the order they ran.
    std::vector<ClaimedRegime> regimes;
    // The item change: the key list as the record holds it (a list of keys
    // or a SELECT), the category the items left (none: read from the
    // snapshot) and the one they took.
    std::string keys;
    std::optional<int32_t> currentCategory;
    int32_t newCategory = -1;
    // The items the change's statement took, as its run recorded them (qorvat
    // reads them under a lock before its update), or as a statement that
    // took no row shows them; none where the record does not say (the
    // add-in's statement).
    std::optional<std::vector<std::string>> itemKeys;

    // Whether any statement of the run changed the books (a switch of a
    // category onto itself runs none).
    bool ran = false;
};

// The record's procedure names a run of one of the three procedures:
// the add-in's entry methods and qorvat's run commands. Plans roll back.
std::optional<RunKind> KindOfProcedure(const std::string& procedure);
// The records of an undo, which a check never takes as the run to check.
bool IsUndoProcedure(const std::string& procedure);

// Throws ClaimError saying what the record lacks or what does not fit.
RunClaim ClaimOf(const JsonValue& record, int number);

// Every record of a journal, numbered as qorvat journal numbers them
// (ForEachRecord), a snapshot's record in its place with the number 0; a
// line that is no record is reported on err and passed over.
struct JournalRun {
    int number = 0;
    JsonValue record;
};
std::vector<JournalRun> ReadJournalRuns(std::istream& journal, std::ostream& err);

// The record's time as seconds since 1970 UTC; none when it cannot be read.
// Takes "2025-03-01T22:14:05.120+02:00" and "2026-12-25T20:14:05.120000Z".
std::optional<double> UtcSeconds(const std::string& isoTime);

// By the clocks, for a snapshot that the journal does not record
// (PlaceRun, snapshot_place.h, decides which): --run N; else the only
// committed run of the three procedures recorded at or after the
// snapshot's time, undo records left out. Throws UsageError
// (from invocation.h) saying why none can be chosen: N not there, not a run
// of the three procedures that committed, several candidates (listing
// them), or none.
// Run N is taken even when its record is dated before the snapshot (the two
// clocks may differ): RecordedBefore tells, for a warning.
bool RecordedBefore(const JournalRun& run, const std::string& snapshotTime);
const JournalRun& SelectRun(const std::vector<JournalRun>& runs, const std::string& snapshotTime,
                            std::optional<int> run);

}  // namespace qor::qorvat::safety
