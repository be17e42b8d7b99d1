// The journal read back for a person: one line a run, or the statements of
// one run. A line that is no record is said to be so and passed over.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>

#include "json/json_value.h"

namespace qor::qorvat {

// A record of qorvat snapshot: it has a place in the journal's order but
// takes no run number, so that the runs keep the numbers they had.
bool IsSnapshotRecord(const JsonValue& record);

// run: the number of a run (from 1, as the table numbers them) whose
// statements are shown instead of the table. Returns the exit code: 0, or
// 2 when there is no such run.
int PrintJournal(std::istream& journal, std::optional<int> run, std::ostream& out, std::ostream& err);

// Every record of the journal, numbered from 1 as PrintJournal numbers them,
// to each until it returns false: a line that is no record for the table is
// no record here either, is reported on err and takes no number. A
// snapshot's record comes in its place with the number 0. False when
// the journal could not be read to its end.
bool ForEachRecord(std::istream& journal, std::ostream& err,
                   const std::function<bool(int number, JsonValue record)>& each);

}  // namespace qor::qorvat
