// The words and names that every part of the check's page shares: the
// escaping, the Greek titles of tables, columns and categories, the counts
// in their number, and how many differences one check found.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "safety/report/check_report_inputs.h"

namespace qor::qorvat::safety::report {

// Each text of a report is scrubbed of password forms as it is escaped, and
// never the finished page or document: a scrub of escaped text runs a hidden
// value on over the escaping and the markup after it.
std::string Html(const std::string& text);
std::string JsonText(std::string_view text);

// A table's opening with its head, which the printer repeats on every page
// the table runs on; TableEnd closes it.
std::string TableStart(std::initializer_list<const char*> headers);
inline constexpr const char* kTableEnd = "</tbody>\n</table>\n";

const char* TableTitle(const std::string& table);
// A run's outcome as the journal writes it, in Greek.
std::string OutcomeTitle(const std::string& outcome);
// The server by its product and the host, port and folder the snapshot names.
std::string ServerTitle(const Snapshot& snapshot);
const char* ProcedureTitle(RunKind kind);
std::string RoleTitle(const std::string& role);
const char* RegimeTitle(const std::string& regime);
// A column as the accountant knows it; a column this program does not know
// keeps the server's name.
std::string ColumnTitle(const std::string& column);
// "VATVal: 24 → 25; AccountCode: ..." with each column's Greek title.
std::string DetailWithTitles(const std::string& detail);
// What differs in a row, in Greek, and whether the run or a later change did it.
std::string WhatDiffers(const TableComparison& t, const RowDifference& d);
// An items' VAT category by the host's name for it in the snapshot.
std::string VatCategoryTitle(const Snapshot& before, const Category& vat);
const char* MismatchTitle(Mismatch kind);
const char* MismatchName(Mismatch kind);
const char* VerdictName(Verdict verdict);
// "a, b, c".
std::string NameList(const std::vector<std::string>& names);
// The same of the columns not covered, "DocHdSal.Notes (a large object)",
// each reason in the page's Greek; a reason it does not know stays as written.
std::string NotCoveredList(const std::vector<std::string>& names);

// "7 Παλαιοί συντελεστές" for a tax category of the host's list.
std::string TaxCategoryName(const Snapshot& before, const Category& category);
// A table's category: the items' VAT category, every other table's tax category.
std::string CategoryName(const Snapshot& before, const std::string& table, const Category& category);

// "1 εγγραφή", "3 εγγραφές".
std::string Counted(std::int64_t count, const char* one, const char* many);

std::string ShownTime(const std::string& iso);
// "23,5": a decimal as the page writes it, with a comma.
std::string Decimal(std::string number);
std::string Rate(const std::optional<double>& rate);
// A rate line's rate as the server's decimal text, which a number would round.
std::string Rate(const Cell& text, const std::optional<double>& rate);

// A rate that differs is a difference of an InvVat row as well; it is
// counted and listed once, as that row's.
bool RateCountedByItsRow(const CheckReport& r, const RateLine& line);
std::size_t DifferenceCount(const CheckReport& r);

}  // namespace qor::qorvat::safety::report
