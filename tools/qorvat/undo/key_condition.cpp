/*
 * Turns lists of keys into SQL conditions of bounded size, and keys into the words of a message.
 * Whole-number keys go through FoldedConditions, which writes them as lists and ranges; the two
 * overloads that call it differ in the test that joins two keys into one run. Text keys travel as
 * places in the sorted list of KeyNames, and are turned back into texts and bound as parameters.
 * The last KeyConditions overload chooses between these ways by what its names hold.
 */
#include "undo/key_condition.h"

#include <algorithm>
#include <cstdint>

#include "base/whole_number.h"
#include "procedure/statement_log.h"
#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::undo {
namespace {

// The first keys, each as shown, and how many there are in all when there are more.
template <class Keys, class Show>
std::string Joined(const Keys& keys, std::size_t shown, Show show) {
    std::string text;
    std::size_t n = 0;
    for (const auto& key : keys) {
        // The tail appears only when a further key exists: 1, 4, 9 with shown at 2 gives "1, 4 ...
        // (3 keys)", with shown at 3 just "1, 4, 9".
        if (n++ == shown) {
            text += " ... (" + std::to_string(keys.size()) + " keys)";
            break;
        }
        text += (text.empty() ? "" : ", ") + show(key);
    }
    return text;
}

}  // namespace

int64_t KeyOf(const std::string& text) {
    const std::optional<int64_t> key = WholeNumberOf<int64_t>(text);
    if (!key) throw NotAKey("the key \"" + text + "\" is no whole number");
    return *key;
}

const std::string& CheckedName(const std::string& name) {
    if (!safety::IsPlainName(name)) throw NotAKey("\"" + name + "\" is no table or column name");
    return name;
}

namespace {

// Keys in runs: a run goes on while joins(last, next) says the next key
// belongs to it; every key is counted once, as a row the statement must touch.
template <class Joins>
std::vector<KeyCondition> FoldedConditions(const std::string& column, const KeyList& keys,
                                           std::size_t termsPerCondition, Joins joins) {
    // The name is written into the statement unquoted, so it is checked before any text is built
    // from it.
    CheckedName(column);
    if (termsPerCondition == 0) termsPerCondition = 1;
    std::vector<KeyCondition> conditions;
    std::vector<int64_t> singles;
    std::size_t count = 0;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    const auto flush = [&] {
        if (singles.empty() && ranges.empty()) return;
        std::vector<std::string> terms;
        if (!singles.empty()) {
            std::string list;
            for (const int64_t key : singles) list += (list.empty() ? "" : ",") + std::to_string(key);
            terms.push_back(singles.size() == 1 ? column + " = " + list : column + " in (" + list + ")");
        }
        for (const auto& [first, last] : ranges)
            terms.push_back(column + " between " + std::to_string(first) + " and " + std::to_string(last));
        std::string condition;
        for (const std::string& term : terms) condition += (condition.empty() ? "" : " or ") + term;
        // The parentheses hold the terms together, since "and" binds tighter than "or" in SQL.
        conditions.push_back({"(" + condition + ")", count, {}, 1});
        count = 0;
        singles.clear();
        ranges.clear();
    };
    // Keys 1, 4, 5, 10, 11, 12, 13 joined by succession give the singles 1, 4, 5 and the range 10
    // to 13: "(AA in (1,4,5) or AA between 10 and 13)", with a count of 7.
    for (auto it = keys.begin(); it != keys.end();) {
        const int64_t first = *it;
        int64_t last = first;
        std::size_t inRun = 1;
        ++it;
        while (it != keys.end() && joins(last, *it)) {
            last = *it++;
            ++inRun;
        }
        count += inRun;
        // Two keys in a row are no shorter as a range.
        if (inRun >= 3) ranges.emplace_back(first, last);
        else {
            singles.push_back(first);
            if (last != first) singles.push_back(last);
        }
        // The size is looked at only after a run is stored and counted whole, so a range and its
        // count are never split between two conditions.
        if (singles.size() + ranges.size() >= termsPerCondition) flush();
    }
    flush();
    return conditions;
}

}  // namespace

std::vector<KeyCondition> KeyConditions(const std::string& column, const KeyList& keys,
                                       std::size_t termsPerCondition) {
    // The test against INT64_MAX comes first because last + 1 would overflow there, which is
    // undefined for a signed number.
    return FoldedConditions(column, keys, termsPerCondition,
                            [](int64_t last, int64_t next) { return last < INT64_MAX && next == last + 1; });
}

std::vector<KeyCondition> KeyConditions(const std::string& column, const KeyList& keys,
                                       const std::vector<int64_t>& inCategory, std::size_t termsPerCondition) {
    // The keys come in ascending order: where the last one stands in the
    // category's keys moves forward only.
    auto at = inCategory.begin();
    // With 3, 8, 15, 20, 31 in the category and 3, 8, 15, 31 to name, the first three become
    // "between 3 and 15"; 20 follows 15 in the category, so 31 starts a run of its own. A key that
    // the category's list does not hold joins nothing after it.
    return FoldedConditions(column, keys, termsPerCondition, [&](int64_t last, int64_t next) {
        at = std::lower_bound(at, inCategory.end(), last);
        if (at == inCategory.end() || *at != last) return false;
        const auto after = at + 1;
        return after != inCategory.end() && *after == next;
    });
}

// Copies of a KeyNames share one constant list, so a key's number means the same text in each of
// them.
KeyNames::KeyNames(std::set<std::string> texts, bool bytes)
    : texts_(std::make_shared<const std::vector<std::string>>(texts.begin(), texts.end())), bytes_(bytes) {}

std::optional<int64_t> KeyNames::NumberOf(const std::string& text) const {
    if (!texts_) {
        const int64_t number = KeyOf(text);
        // A spelling such as "007" is refused: it would become 7 and be written back as "7", a
        // different text from the one read.
        if (std::to_string(number) != text)
            throw NotAKey("the key \"" + text + "\" is not a whole number as the server writes one");
        return number;
    }
    // std::string orders by unsigned bytes: the set's order, found by halving.
    const auto found = std::lower_bound(texts_->begin(), texts_->end(), text);
    if (found == texts_->end() || *found != text) return std::nullopt;
    // The texts "07", "10" and "7" are numbered 0, 1 and 2, so "7" gives 2 and TextOf(2) gives "7"
    // again. Such a number has no meaning outside this list.
    return static_cast<int64_t>(found - texts_->begin());
}

std::string KeyNames::TextOf(int64_t key) const {
    if (!texts_) return std::to_string(key);
    if (key < 0 || static_cast<std::size_t>(key) >= texts_->size()) throw NotAKey("no key numbered " + std::to_string(key));
    return (*texts_)[static_cast<std::size_t>(key)];
}

std::string KeyNames::Shown(int64_t key) const {
    return texts_ ? QuotedText(TextOf(key)) : std::to_string(key);
}

std::vector<KeyCondition> KeyConditions(const std::string& column, const KeyList& keys,
                                       const KeyNames& names, safety::ServerKind kind,
                                       std::size_t termsPerCondition, const std::vector<int64_t>* inCategory) {
    // inCategory serves whole numbers only. Text keys form no ranges, as their numbers are places
    // in a list and not values in the column; each text is bound by itself.
    if (!names.AreTexts())
        return inCategory ? KeyConditions(column, keys, *inCategory, termsPerCondition)
                          : KeyConditions(column, keys, termsPerCondition);
    CheckedName(column);
    if (termsPerCondition == 0) termsPerCondition = 1;
    std::vector<KeyCondition> conditions;
    std::vector<std::string> texts;
    const auto flush = [&] {
        if (texts.empty()) return;
        const safety::TextKeyForm form = safety::TextKeyCondition(kind, column, texts.size(), names.ComparedAsBytes());
        // The size is read before the texts are moved out: the members of a braced list are
        // evaluated from left to right.
        conditions.push_back({form.text, texts.size(), std::move(texts), form.repeats});
        // A moved-from vector is valid but its content is unspecified, so it is emptied before the
        // next batch is gathered.
        texts.clear();
    };
    for (const int64_t key : keys) {
        texts.push_back(names.TextOf(key));
        if (texts.size() >= termsPerCondition) flush();
    }
    flush();
    return conditions;
}

std::string ShownList(const std::vector<std::string>& keys, std::size_t shown) {
    return Joined(keys, shown, [](const std::string& key) { return key; });
}

// The set rises by number, which for text keys is the byte order of their texts, so "10" is shown
// before "7".
std::string ShownKeys(const std::set<int64_t>& keys, const KeyNames& names, std::size_t shown) {
    return Joined(keys, shown, [&names](int64_t key) { return names.Shown(key); });
}

std::string ShownKeys(const std::set<int64_t>& keys, std::size_t shown) { return ShownKeys(keys, KeyNames(), shown); }

}  // namespace qor::qorvat::undo
