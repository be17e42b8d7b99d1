// What one statement of a run's record does to the books, read from its
// text: the table, and whether it moves rows from one category to another,
// copies a category's rows into another or writes a rate. The check sets
// these beside what the record's inputs say the run did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qor::qorvat::safety {

enum class StepKind { Move, Copy, Rate, Other };

struct StatementStep {
    StepKind kind = StepKind::Other;
    std::string table;  // as the statement names it
    int32_t from = -1;  // the category whose rows it reads or changes
    int32_t to = -1;    // the category it writes (Move, Copy)
    int32_t vatCategory = -1;  // Rate: the VAT category whose rate it writes
};

// Other for a text that is none of the three.
StatementStep StepOf(const std::string& sql);

// Two table names are one to the server (its names take no case).
bool SameTable(const std::string& a, const std::string& b);

}  // namespace qor::qorvat::safety
