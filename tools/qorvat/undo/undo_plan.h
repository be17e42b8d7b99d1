// What an undo of one run has to send, worked out from the snapshot taken
// before the run and the rows as they are now, never from inverse
// statements: every row the run moved goes back by its key to its snapshot
// category, every row the run added is removed, every rate it changed gets
// its snapshot value, and rows written after the run stay. When that cannot
// be done exactly the plan holds the reasons instead of statements.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "safety/read/server_forms.h"
#include "undo/key_condition.h"
#include "undo/key_list.h"
#include "undo/keyed_categories.h"

namespace qor::qorvat::undo {

// One table that carries a category, as the snapshot held it and as it is now.
struct CategoryRows {
    std::string table;
    std::string keyColumn;
    std::string categoryColumn;
    KeyedCategories before;
    KeyedCategories now;
    // Its rows are documents (or their parties) that take their rates and
    // accounts from their category.
    bool document = false;
    // What the keys of before and now stand for: whole numbers by default.
    KeyNames names;
};

// A row of the rates (InvVat) by its key.
struct RateRow {
    int64_t category = 0;
    int64_t vatCategory = 0;
    double rate = 0;
    // The rate as read: the server's exact text, by which two rates are one.
    std::string text;
};

// A row of the posting-model accounts (APMdlAcs) by its key: what a copy
// repeats of it, all but the category.
struct AccountRow {
    int64_t category = 0;
    std::string model;
};

struct UndoInputs {
    // Every table with a category, the rates' and the accounts' included.
    std::vector<CategoryRows> tables;
    std::string ratesTable = "InvVat";
    std::string accountsTable = "APMdlAcs";
    std::map<int64_t, RateRow> ratesBefore, ratesNow;
    std::map<int64_t, AccountRow> accountsBefore, accountsNow;
    // The server the statements are written for.
    safety::ServerKind server = safety::ServerKind::MariaDB;
    // The run copied the rates and the accounts of a category into another
    // one: old-rates category -> the category it copied.
    std::map<int64_t, int64_t> copiedInto;
};

struct UndoStatement {
    std::string table;
    std::string sql;
    // Bound to the statement's '?': the rate first, then the keys, the
    // whole list of them keyRepeats times.
    std::optional<double> rate;
    std::vector<std::string> keys;
    int keyRepeats = 1;
    // The rows it must touch: any other count means the rows moved under it.
    int64_t rows = 0;
};

// A category that the undo empties of its rates or accounts, in one table
// whose rows take them from it (or in the rates' and accounts' own): inside
// the unit of work it is locked against other sessions' writes, and then it
// must hold exactly the rows the undo read there, all of them the run's.
struct CategoryLock {
    std::string table;
    std::string keyColumn;
    std::string categoryColumn;
    int64_t category = 0;
    KeyList keys;
    KeyNames names;
};

struct UndoPlan {
    // Taken, in order, before the first statement.
    std::vector<CategoryLock> locks;
    std::vector<UndoStatement> statements;
    // Each names the table, the category and the keys; no statement may run
    // when there is one.
    std::vector<std::string> refusals;
    // Rows written after the run, left as they are: table -> keys.
    std::map<std::string, std::set<int64_t>> later;
    // What the keys of a table stand for, where they are no whole numbers.
    std::map<std::string, KeyNames> names;

    KeyNames NamesOf(const std::string& table) const;
};

UndoPlan PlanUndo(const UndoInputs& inputs);

std::string CategoryText(const Category& category);

}  // namespace qor::qorvat::undo
