#include "undo/undo_plan.h"

#include <cmath>

#include "safety/snapshot/decimal_text.h"
#include "undo/key_condition.h"

namespace qor::qorvat::undo {
namespace {

// Two rates are one when their texts are one decimal (24 and 24.00); a
// rate of a float column is its exact text, and never near enough.
bool SameRate(const RateRow& a, const RateRow& b) {
    // A rate given only as a number (no text read) is near enough to the cent.
    if (a.text.empty() && b.text.empty()) return std::fabs(a.rate - b.rate) < 1e-9;
    const std::optional<std::string> x = safety::CanonicalDecimal(a.text), y = safety::CanonicalDecimal(b.text);
    if (x && y) return *x == *y;
    return a.text == b.text;
}

std::string Equals(const std::string& column, const Category& category) {
    return category ? column + " = " + std::to_string(*category) : column + " is null";
}

std::string Assigns(const std::string& column, const Category& category) {
    return column + " = " + (category ? std::to_string(*category) : std::string("NULL"));
}

struct Move {
    Category from, to;
    KeyList keys;
};

// Moves in an order in which no row enters a category before the rows that
// leave it have left: a unique key over the category (the rates', the
// accounts') sees no two rows at once. Empty when they go round in a circle,
// which only a transit category could break.
std::optional<std::vector<Move>> Ordered(std::vector<Move> moves) {
    std::vector<Move> ordered;
    while (!moves.empty()) {
        bool progressed = false;
        for (auto it = moves.begin(); it != moves.end();) {
            bool waits = false;
            for (const Move& other : moves)
                if (&other != &*it && other.from == it->to) waits = true;
            if (waits) {
                ++it;
                continue;
            }
            ordered.push_back(std::move(*it));
            it = moves.erase(it);
            progressed = true;
        }
        if (!progressed) return std::nullopt;
    }
    return ordered;
}

class Planner {
public:
    explicit Planner(const UndoInputs& in) : in_(in) {}

    UndoPlan Plan() {
        for (const CategoryRows& t : in_.tables)
            if (t.names.AreTexts()) plan_.names[t.table] = t.names;
        for (const CategoryRows& t : in_.tables) Survey(t);
        FindCopies();
        CheckNothingStripped();
        if (!plan_.refusals.empty()) {
            plan_.statements.clear();
            return plan_;
        }
        Locks();
        for (const CategoryRows& t : in_.tables) Deletes(t);
        for (const CategoryRows& t : in_.tables) Moves(t);
        Rates();
        return plan_;
    }

private:
    const CategoryRows* Table(const std::string& name) const {
        for (const CategoryRows& t : in_.tables)
            if (t.table == name) return &t;
        return nullptr;
    }

    void Refuse(const std::string& table, const Category& category, const std::set<int64_t>& keys,
                const std::string& why) {
        const CategoryRows* rows = Table(table);
        plan_.refusals.push_back(table + ", category " + CategoryText(category) + ", keys " +
                                 ShownKeys(keys, rows ? rows->names : KeyNames()) + ": " + why);
    }

    // Rows gone since the snapshot cannot be put back from keys and categories.
    void Survey(const CategoryRows& t) {
        std::map<Category, std::set<int64_t>> gone;
        for (const auto& [key, category] : t.before)
            if (!t.now.count(key)) gone[category].insert(key);
        for (const auto& [category, keys] : gone)
            Refuse(t.table, category, keys, "in the snapshot but no longer in the table; the undo cannot bring them back");
        for (const auto& [key, category] : t.now)
            if (!t.before.count(key)) later_[t.table][category].insert(key);
    }

    // The rows the run added: in the categories it copied into, each the copy
    // of one row of the copied category as the snapshot held it. Any other
    // row there was not written by the run and is not the undo's to remove.
    void FindCopies() {
        for (const auto& [into, from] : in_.copiedInto) {
            const std::string category = std::to_string(from);
            std::map<int64_t, int64_t> rateSources;  // VAT category -> snapshot key
            for (const auto& [key, row] : in_.ratesBefore)
                if (row.category == from) rateSources[row.vatCategory] = key;
            const std::string strangeRates = "rates that are no copy of category " + category +
                                             " as the snapshot held it: changed since the run, or written after it";
            SortCopies(in_.ratesTable, into, strangeRates, [&](int64_t key) {
                const RateRow& row = in_.ratesNow.at(key);
                const auto source = rateSources.find(row.vatCategory);
                if (source == rateSources.end() || !SameRate(in_.ratesBefore.at(source->second), row))
                    return false;
                rateSources.erase(source);
                return true;
            });

            std::multiset<std::string> accountSources;
            for (const auto& [key, row] : in_.accountsBefore)
                if (row.category == from) accountSources.insert(row.model);
            const std::string strangeAccounts = "accounts that are no copy of category " + category +
                                                " as the snapshot held them: changed since the run, or written after it";
            SortCopies(in_.accountsTable, into, strangeAccounts, [&](int64_t key) {
                const auto source = accountSources.find(in_.accountsNow.at(key).model);
                if (source == accountSources.end()) return false;
                accountSources.erase(source);
                return true;
            });
        }
        for (const auto& [table, byCategory] : added_)
            for (const auto& [category, keys] : byCategory)
                for (const int64_t key : keys) later_[table][category].erase(key);
        for (const auto& [table, byCategory] : later_)
            for (const auto& [category, keys] : byCategory)
                if (!keys.empty()) plan_.later[table].insert(keys.begin(), keys.end());
    }

    // The rows written since the snapshot into a category the run copied
    // into: each that isCopy matches to a source of its own is the run's; any
    // other is refused, as not the undo's to remove.
    template <class IsCopy>
    void SortCopies(const std::string& table, int64_t into, const std::string& whyStrangers, IsCopy isCopy) {
        std::set<int64_t> strangers;
        for (const int64_t key : LaterKeys(table, into)) {
            if (isCopy(key)) added_[table][into].insert(key);
            else strangers.insert(key);
        }
        if (!strangers.empty()) Refuse(table, into, strangers, whyStrangers);
    }

    std::set<int64_t> LaterKeys(const std::string& table, int64_t category) const {
        const auto t = later_.find(table);
        if (t == later_.end()) return {};
        const auto c = t->second.find(category);
        return c == t->second.end() ? std::set<int64_t>{} : c->second;
    }

    // How many rows a category holds in a table now, and after the undo.
    std::pair<std::size_t, std::size_t> Counts(const CategoryRows& t, int64_t category) const {
        std::size_t now = 0, after = 0;
        for (const auto& [key, c] : t.now) {
            if (c == category) ++now;
            const auto before = t.before.find(key);
            const bool removed = added_.count(t.table) && added_.at(t.table).count(category) &&
                                 added_.at(t.table).at(category).count(key);
            if (before != t.before.end() ? before->second == category : c == category && !removed) ++after;
        }
        return {now, after};
    }

    // The categories that hold rows of source now and none after the undo.
    std::set<int64_t> Emptied(const std::string& source) const {
        std::set<int64_t> emptied;
        const CategoryRows* rows = Table(source);
        if (!rows) return emptied;
        std::set<int64_t> categories;
        for (const CategoryRows& t : in_.tables)
            for (const auto& [key, c] : t.now)
                if (c) categories.insert(*c);
        for (const int64_t category : categories) {
            const auto [now, after] = Counts(*rows, category);
            if (now != 0 && after == 0) emptied.insert(category);
        }
        return emptied;
    }

    // A document written after the run under a category takes its rates and
    // accounts from that category; an undo that leaves the category without
    // them would leave the document without them.
    void CheckNothingStripped() {
        for (const std::string& source : {in_.ratesTable, in_.accountsTable}) {
            const char* what = source == in_.ratesTable ? "rates" : "accounting rows";
            for (const int64_t category : Emptied(source)) {
                for (const CategoryRows& t : in_.tables) {
                    if (!t.document) continue;
                    const std::set<int64_t> written = LaterKeys(t.table, category);
                    if (!written.empty())
                        Refuse(t.table, category, written,
                               std::string("written after the run; the undo would take the ") + what + " of " +
                                   source + " from their category");
                }
            }
        }
    }

    // What the reads found in each category the undo empties: a document
    // that another session writes there between those reads and the undo's
    // unit of work would be left without its rates or accounts.
    void Locks() {
        std::set<int64_t> categories = Emptied(in_.ratesTable);
        categories.merge(Emptied(in_.accountsTable));
        for (const int64_t category : categories)
            for (const CategoryRows& t : in_.tables) {
                if (!t.document && t.table != in_.ratesTable && t.table != in_.accountsTable) continue;
                CategoryLock lock{CheckedName(t.table), CheckedName(t.keyColumn), CheckedName(t.categoryColumn),
                                  category, {}, t.names};
                for (const auto& [key, c] : t.now)
                    if (c == category) lock.keys.insert(key);
                plan_.locks.push_back(std::move(lock));
            }
    }

    void Add(const std::string& table, const std::string& head, const KeyList& keys,
             std::optional<double> rate = std::nullopt, const std::vector<int64_t>* inCategory = nullptr) {
        const CategoryRows& rows = *Table(table);
        for (const KeyCondition& condition :
             KeyConditions(CheckedName(rows.keyColumn), keys, rows.names, in_.server, 500, inCategory))
            plan_.statements.push_back({table, head + " and " + condition.text, rate, condition.parameters,
                                        condition.repeats, static_cast<int64_t>(condition.keys)});
    }

    void Deletes(const CategoryRows& t) {
        const auto found = added_.find(t.table);
        if (found == added_.end()) return;
        for (const auto& [category, keys] : found->second)
            Add(t.table, "delete from " + CheckedName(t.table) + " where " + Equals(CheckedName(t.categoryColumn), category),
                keys);
    }

    void Moves(const CategoryRows& t) {
        std::map<std::pair<Category, Category>, KeyList> byPair;
        for (const auto& [key, before] : t.before) {
            const auto now = t.now.find(key);
            if (now != t.now.end() && now->second != before) byPair[{now->second, before}].insert(key);
        }
        std::vector<Move> moves;
        for (auto& [pair, keys] : byPair) moves.push_back({pair.first, pair.second, std::move(keys)});
        const auto ordered = Ordered(moves);
        if (!ordered) {
            std::set<int64_t> keys;
            for (const Move& m : moves) keys.insert(m.keys.begin(), m.keys.end());
            Refuse(t.table, moves.front().from, keys, "the rows went round in a circle of categories");
            return;
        }
        // Every move out of a category comes before any move into it, so
        // the rows a statement finds in its category are those read there.
        for (const Move& m : *ordered) {
            const std::string column = CheckedName(t.categoryColumn);
            std::vector<int64_t> inCategory;
            for (const auto& [key, c] : t.now)
                if (c == m.from) inCategory.push_back(key);
            Add(t.table, "update " + CheckedName(t.table) + " set " + Assigns(column, m.to) + " where " + Equals(column, m.from),
                m.keys, std::nullopt, &inCategory);
        }
    }

    void Rates() {
        const CategoryRows* rates = Table(in_.ratesTable);
        if (!rates) return;
        for (const auto& [key, before] : in_.ratesBefore) {
            const auto now = in_.ratesNow.find(key);
            if (now == in_.ratesNow.end() || SameRate(now->second, before)) continue;
            Add(in_.ratesTable,
                "update " + CheckedName(in_.ratesTable) + " set VATVal=? where " +
                    Equals(CheckedName(rates->categoryColumn), before.category),
                {key}, before.rate);
        }
    }

    const UndoInputs& in_;
    UndoPlan plan_;
    // table -> category -> keys
    std::map<std::string, std::map<Category, std::set<int64_t>>> later_;
    std::map<std::string, std::map<Category, std::set<int64_t>>> added_;
};

}  // namespace

KeyNames UndoPlan::NamesOf(const std::string& table) const {
    const auto found = names.find(table);
    return found == names.end() ? KeyNames() : found->second;
}

std::string CategoryText(const Category& category) { return category ? std::to_string(*category) : "none"; }

UndoPlan PlanUndo(const UndoInputs& inputs) {
    try {
        return Planner(inputs).Plan();
    } catch (const NotAKey& failure) {
        UndoPlan plan;
        plan.refusals.push_back(failure.what());
        return plan;
    }
}

}  // namespace qor::qorvat::undo
