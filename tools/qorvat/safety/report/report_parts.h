// The parts of the check's page, each written by a file of its own, in the
// order the page shows them.
#pragma once

#include <sstream>

#include "safety/report/check_report_inputs.h"

namespace qor::qorvat::safety::report {

// The print rules: A4, and on every page one line with the page number, the
// run and the verdict.
std::string PageStyle(const CheckReport& r);
std::string PageStyleOf(int run, const std::string& verdictWord);
// The verdict, what to do next, the run beside the books it was checked on,
// and the first differences.
void HeadSection(std::ostringstream& out, const CheckReport& r);
void RunSection(std::ostringstream& out, const CheckReport& r);
void ChosenItemsSection(std::ostringstream& out, const CheckReport& r);
// The tables, those that differ first.
void TablesSection(std::ostringstream& out, const CheckReport& r);
void RatesSection(std::ostringstream& out, const CheckReport& r);
void EbooksSection(std::ostringstream& out, const CheckReport& r);
void NotesSection(std::ostringstream& out, const CheckReport& r);

// After a row that differs, the records after the run that may have
// changed it, as HTML; empty when none did.
std::string CausesText(const CheckReport& r, const std::string& table, const RowDifference& d);

// The verdict in its few words, for the page's head and its every page.
const char* VerdictWord(int verdict);

// An item that the run's statement chose, as the rows show it: its key,
// its category in the snapshot and now.
struct ChosenItem {
    Key key;
    Category from, to;
};
std::vector<ChosenItem> ChosenItems(const CheckReport& r);
// Whence the items' codes and names, said once on the page, where they are first shown.
void ItemNamesNote(std::ostringstream& out, const CheckReport& r);
// A row by its key; an item by its key, code and name.
std::string RowName(const CheckReport& r, const std::string& table, const Key& key);

}  // namespace qor::qorvat::safety::report
