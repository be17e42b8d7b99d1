#include "undo/key_condition.h"

#include <cstdint>

#include "safety/row_keys.h"
#include "whole_number.h"

namespace qor::companion::undo {

int64_t KeyOf(const std::string& text) {
    const std::optional<int64_t> key = WholeNumberOf<int64_t>(text);
    if (!key) throw NotAKey("the key \"" + text + "\" is no whole number");
    return *key;
}

const std::string& CheckedName(const std::string& name) {
    if (!safety::IsPlainName(name)) throw NotAKey("\"" + name + "\" is no table or column name");
    return name;
}

std::vector<KeyCondition> KeyConditions(const std::string& column, const std::set<int64_t>& keys,
                                       std::size_t termsPerCondition) {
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
        conditions.push_back({"(" + condition + ")", count});
        count = 0;
        singles.clear();
        ranges.clear();
    };
    for (auto it = keys.begin(); it != keys.end();) {
        const int64_t first = *it;
        int64_t last = first;
        ++it;
        while (it != keys.end() && last < INT64_MAX && *it == last + 1) last = *it++;
        count += static_cast<std::size_t>(last - first) + 1;
        // Two keys in a row are no shorter as a range.
        if (last - first >= 2) ranges.emplace_back(first, last);
        else {
            singles.push_back(first);
            if (last != first) singles.push_back(last);
        }
        if (singles.size() + ranges.size() >= termsPerCondition) flush();
    }
    flush();
    return conditions;
}

std::string ShownKeys(const std::set<int64_t>& keys, std::size_t shown) {
    std::string text;
    std::size_t n = 0;
    for (const int64_t key : keys) {
        if (n++ == shown) {
            text += " ... (" + std::to_string(keys.size()) + " keys)";
            break;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(key);
    }
    return text;
}

}  // namespace qor::companion::undo
