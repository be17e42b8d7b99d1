// What a procedure did, statement by statement, as the plan, the run and the
// log tell it: the text as built, its bound rate, the rows it touched and
// its status; and the reads that decided what to build.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/shown_number.h"

namespace qor::qorvat {

struct StatementEntry {
    std::string sql;
    std::optional<double> rate;
    // The texts bound after the rate that name the rows: keys that are no whole numbers.
    std::vector<std::string> keys;
    // -1: not known (no database, or the driver did not say).
    int64_t rows = -1;
    int32_t status = 0;
    std::string error;
    int64_t elapsedMs = 0;
};

struct ReadEntry {
    std::string sql;
    std::string answer;
};

class StatementLog {
public:
    void Add(StatementEntry entry);
    void AddRead(ReadEntry entry) { reads_.push_back(std::move(entry)); }
    // The keys of the rows the last statement took, where they were read apart from it.
    void SetKeysOfLast(std::vector<std::string> keys) {
        if (!statements_.empty()) statements_.back().keys = std::move(keys);
    }
    const std::vector<StatementEntry>& statements() const { return statements_; }
    const std::vector<ReadEntry>& reads() const { return reads_; }
    // Called after each statement is added.
    void OnStatement(std::function<void(const StatementEntry&)> listener) { listener_ = std::move(listener); }

private:
    std::vector<StatementEntry> statements_;
    std::vector<ReadEntry> reads_;
    std::function<void(const StatementEntry&)> listener_;
};

// The table a statement writes: the name after "update", "insert into" or "delete from".
std::string TableOf(const std::string& sql);

// The statements and rows per table that a report sums up, the tables in
// the order their first statement came.
struct TableTotal {
    std::string table;
    int64_t statements = 0;
    int64_t rows = 0;  // of the statements whose rows are known
    bool rowsKnown = true;
};
std::vector<TableTotal> TableTotals(const std::vector<StatementEntry>& statements);

// What a report prints after a statement's text: its bound rate, its rows and
// a failing status with its error.
std::string StatementDetails(const StatementEntry& s);
// A text within single quotes, its own quotes doubled, so that keys such as
// '07', '7' and one holding a comma read apart in a list.
std::string QuotedText(const std::string& text);

}  // namespace qor::qorvat
