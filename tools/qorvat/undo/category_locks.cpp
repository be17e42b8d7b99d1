#include "undo/category_locks.h"

#include <set>

#include "standin/standin_data_set.h"
#include "undo/key_condition.h"

namespace qor::companion::undo {
namespace {

int64_t WholeOf(const Value& value, const std::string& what) {
    if (value.isText()) return KeyOf(value.asText());
    if (value.isNumber()) return value.asInteger();
    throw NotAKey(what + " is no whole number");
}

// The keys that one category holds now, under the lock already taken.
std::set<int64_t> LockedKeys(standin::StandinSession& session, safety::ServerKind kind, const CategoryLock& lock) {
    std::set<int64_t> keys;
    const auto rows = session.Query(
        safety::LockedCategoryQuery(kind, lock.keyColumn, lock.table, lock.categoryColumn, lock.category));
    for (const auto& row : rows->rows()) keys.insert(WholeOf(row.at(0), "a key of " + lock.table));
    return keys;
}

}  // namespace

std::vector<std::string> TakeCategoryLocks(standin::StandinSession& session, safety::ServerKind kind,
                                           const std::vector<CategoryLock>& locks) {
    std::vector<std::string> reasons;
    std::set<std::string> tablesLocked;
    for (const CategoryLock& lock : locks) {
        const std::string tableLock = safety::TableLockStatement(kind, lock.table);
        if (!tableLock.empty() && tablesLocked.insert(lock.table).second) {
            int32_t unused = 0;
            if (session.ExecuteSql(tableLock, Value::null(), unused) != 0)
                throw std::runtime_error("\"" + tableLock + "\" failed: " + session.LastError());
        }
        const auto counted = session.Query(
            safety::LockedCategoryQuery(kind, "count(*)", lock.table, lock.categoryColumn, lock.category));
        if (counted->rows().empty() || counted->rows().front().empty())
            throw std::runtime_error("the count of category " + std::to_string(lock.category) + " in " + lock.table +
                                     " gave no row");
        const int64_t count = WholeOf(counted->rows().front().front(), "the count of " + lock.table);
        // The count alone in the usual case, so that a category of a million
        // documents costs one row; a run's row that left while another came
        // in keeps the count, and the statement that moves it back then
        // touches fewer rows than it names and rolls the undo back.
        if (count == static_cast<int64_t>(lock.keys.size())) continue;

        std::set<int64_t> strangers, gone;
        const std::set<int64_t> found = LockedKeys(session, kind, lock);
        for (const int64_t key : found)
            if (!lock.keys.count(key)) strangers.insert(key);
        for (const int64_t key : lock.keys)
            if (!found.count(key)) gone.insert(key);
        const std::string head = lock.table + ", category " + std::to_string(lock.category) + ", keys ";
        if (!strangers.empty())
            reasons.push_back(head + ShownKeys(strangers) +
                              ": written into the category by another session while the undo read the books; the "
                              "undo would take its rates and accounts from them");
        if (!gone.empty())
            reasons.push_back(head + ShownKeys(gone) + ": left the category while the undo read the books");
    }
    return reasons;
}

}  // namespace qor::companion::undo
