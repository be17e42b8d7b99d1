/*
 * Plays the two moves over in memory on rows already read, and returns the text of the first
 * clash. Both moves work on one map of keys by category, so the second is judged by what the first
 * left behind.
 */
#include "procedure/switch_collisions.h"

#include <map>
#include <set>

namespace qor::qorvat {
namespace {

std::string Joined(const std::vector<std::string>& texts, std::size_t most) {
    std::string out;
    for (std::size_t i = 0; i < texts.size() && i < most; ++i) out += (i ? ", " : "") + texts[i];
    if (texts.size() > most) out += " ... (" + std::to_string(texts.size()) + ")";
    return out;
}

}  // namespace

std::string SwitchCollision(const SwitchInput& in, const std::string& table, const std::string& keyColumns,
                            const std::vector<KeyedRow>& rows, const CategoryNames& names) {
    // As the engine moves them: nothing when new and old are one; else
    // old-cat's rows to to-old-cat, then new-cat's rows to to-new-cat.
    if (in.newCat == in.oldCat) return "";
    std::map<int64_t, std::set<std::string>> held;
    for (const KeyedRow& row : rows) held[row.category].insert(row.key);
    const auto move = [&](int16_t from, int16_t to) -> std::string {
        if (from == to) return "";
        std::vector<std::string> clashing;
        // Looking up the target may add an empty category during this walk; a std::map keeps its
        // references valid then.
        for (const std::string& key : held[from])
            if (held[to].count(key)) clashing.push_back(key);
        if (!clashing.empty())
            return table + ": the rows of category " + Named(names.tax, from) + " would take category " +
                   Named(names.tax, to) + ", which already holds rows of the same " + keyColumns + " " +
                   Joined(clashing, 20) + " (" + std::to_string(clashing.size()) +
                   (clashing.size() == 1 ? " row)" : " rows)");
        // The map must follow the move: with old 1 going to 3 and new 2 going to 1, category 1 is
        // empty by the second move, and its former keys no longer clash.
        held[to].merge(held[from]);
        held[from].clear();
        return "";
    };
    if (std::string clash = move(in.oldCat, in.toOldCat); !clash.empty()) return clash;
    return move(in.newCat, in.toNewCat);
}

}  // namespace qor::qorvat
