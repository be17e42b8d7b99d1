#include "undo/category_locks.h"

#include <set>
#include <type_traits>

#include "procedure/statement_log.h"
#include "safety/check/expected_state.h"
#include "safety/snapshot/row_keys.h"
#include "standin/standin_data_set.h"
#include "undo/key_condition.h"

namespace qor::qorvat::undo {

std::string LockFailureText(const std::string& table, int64_t category) {
    return "Πρόβλημα στο κλείδωμα του πίνακα " + table + " για τη φορολογική κατηγορία " + std::to_string(category) +
           " (άλλη σύνδεση κρατά τις εγγραφές της ή ο διακομιστής αρνήθηκε την ανάγνωση): ";
}

namespace {

int64_t WholeOf(const Value& value, const std::string& what) {
    if (value.isText()) return KeyOf(value.asText());
    if (value.isNumber()) return value.asInteger();
    throw NotAKey(what + " is no whole number");
}

// A key read under the lock, as the snapshot writes one: a number in its
// shortest exact form, a text as it is.
std::string KeyTextOf(const Value& value, const std::string& table) {
    if (value.isText()) return value.asText();
    if (!value.isNumber()) throw NotAKey("a key of " + table + " is NULL");
    return value.visit([](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, double>) return safety::NumberText(v);
        else if constexpr (std::is_same_v<T, int64_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<T, bool>) return v ? "1" : "0";
        else return std::string();
    });
}

// The keys that one category holds now, under the lock already taken, each
// as a message shows it: those the plan read there, and apart from them any other.
safety::KeySet LockedKeys(standin::StandinSession& session, safety::ServerKind kind, const CategoryLock& lock,
                          safety::KeySet& strangers) {
    safety::KeySet known;
    const auto rows = session.Query(
        safety::LockedCategoryQuery(kind, lock.keyColumn, lock.table, lock.categoryColumn, lock.category));
    for (const auto& row : rows->rows()) {
        const std::string text = KeyTextOf(row.at(0), lock.table);
        const std::optional<int64_t> number = lock.names.NumberOf(text);
        if (number && lock.keys.count(*number)) known.insert(lock.names.Shown(*number));
        else strangers.insert(number ? lock.names.Shown(*number) : QuotedText(text));
    }
    return known;
}

}  // namespace

std::vector<std::string> TakeCategoryLocks(standin::StandinSession& session, safety::ServerKind kind,
                                           const std::vector<CategoryLock>& locks, const std::function<void()>& done) {
    std::vector<std::string> reasons;
    std::set<std::string> tablesLocked;
    for (const CategoryLock& lock : locks) {
        const auto failed = [&](const std::string& why) {
            return CategoryLockFailed(LockFailureText(lock.table, lock.category) + why);
        };
        const std::string tableLock = safety::TableLockStatement(kind, lock.table);
        if (!tableLock.empty() && tablesLocked.insert(lock.table).second) {
            int32_t unused = 0;
            if (session.ExecuteSql(tableLock, Value::null(), unused) != 0)
                throw failed("\"" + tableLock + "\" failed: " + session.LastError());
        }
        std::shared_ptr<standin::StandinDataSet> counted;
        try {
            counted = session.Query(
                safety::LockedCategoryQuery(kind, "count(*)", lock.table, lock.categoryColumn, lock.category));
        } catch (const std::exception& why) {
            // Most often the server's lock wait timeout: another session held
            // rows of the category all the while.
            throw failed(why.what());
        }
        if (done) done();
        if (counted->rows().empty() || counted->rows().front().empty())
            throw std::runtime_error("the count of category " + std::to_string(lock.category) + " in " + lock.table +
                                     " gave no row");
        const int64_t count = WholeOf(counted->rows().front().front(), "the count of " + lock.table);
        // The count alone in the usual case, so that a category of a million
        // documents costs one row; a run's row that left while another came
        // in keeps the count, and the statement that moves it back then
        // touches fewer rows than it names and rolls the undo back.
        if (count == static_cast<int64_t>(lock.keys.size())) continue;

        safety::KeySet strangers;
        const safety::KeySet found = LockedKeys(session, kind, lock, strangers);
        std::vector<std::string> gone;
        for (const int64_t key : lock.keys)
            if (!found.count(lock.names.Shown(key))) gone.push_back(lock.names.Shown(key));
        const std::string head = lock.table + ", category " + std::to_string(lock.category) + ", keys ";
        if (!strangers.empty())
            reasons.push_back(head + ShownList({strangers.begin(), strangers.end()}) +
                              ": written into the category by another session while the undo read the books; the "
                              "undo would take its rates and accounts from them");
        if (!gone.empty())
            reasons.push_back(head + ShownList(gone) + ": left the category while the undo read the books");
    }
    return reasons;
}

}  // namespace qor::qorvat::undo
