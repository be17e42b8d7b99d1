// What a transfer's copy of a rate or posting-model row holds in the columns
// it takes from no source row: the column's default, where that default is
// a literal. The run's INSERT ... SELECT names only the copied columns, so
// the server fills the rest; a copy that differs there was written or
// changed by someone else, and the undo must not delete it as the run's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "safety/snapshot/column_type.h"
#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::safety {

// The default as the server's catalogue writes it (MariaDB's
// COLUMN_DEFAULT, SQL Server's definition, Oracle's DATA_DEFAULT) as the
// value it gives: NULL, a number or a quoted text, in any parentheses
// (SQL Server writes ((0)) and (N'x')). None for an expression: a time of
// the insert, a sequence, a function, arithmetic; no client can know what
// the server made of it at the run.
std::optional<Cell> LiteralDefault(const std::string& definition);

// How a copy's cell is set beside a literal default, by the column's type.
enum class DefaultForm {
    Number,     // as decimals: 0 and 0.00 are one value
    Text,       // byte for byte
    FixedText,  // byte for byte but the blanks a CHAR(n) pads with
    None,       // a type whose text no literal gives exactly (times, binary, bits)
};
DefaultForm DefaultFormOf(const ColumnType& column);

// Whether a copy's cell holds the literal default of a column of that form.
bool HoldsDefault(DefaultForm form, const Cell& literal, const Cell& found);

// The columns of a table kept in full that a copy takes from its source
// row: kRateCopyColumns, kPostingCopyColumns; none for any other table.
std::vector<std::string> CopiedColumns(const std::string& table);

// A column named as not covered on the copies, in the form that the
// tables' notCovered lists take.
std::string NotCoveredOnCopies(const std::string& column, const std::string& why);

// Why a copy's column that the configuration's leave_out names is not
// compared: left out by choice, so it is named but never makes the check's
// verdict one of columns not covered.
inline constexpr const char* kLeftOutOnCopies = "left out by the configuration";
bool LeftOutByChoice(const std::string& notCoveredEntry);

}  // namespace qor::qorvat::safety
