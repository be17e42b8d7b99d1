#include "procedure/item_codes.h"

#include <map>
#include <vector>

#include "base/terminal_text.h"
#include "standin/standin_data_set.h"

namespace qor::qorvat {
namespace {

// The codes are compared in the program, not in a statement, so that no
// code typed on the line becomes part of one; a fixed-width column pads
// them with blanks, which no code holds at its end.
std::string Unpadded(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Quoted(const std::string& code) { return "\"" + TerminalText(code) + "\""; }

}  // namespace

std::string ResolveItemCodes(ItemsInput& in, standin::StandinSession& session) {
    std::map<std::string, std::vector<int64_t>> keysOf;
    for (const std::string& code : in.codes) keysOf[code];
    // Held while its rows are read: they belong to it.
    const auto items = session.Query("select aa, code from material");
    for (const auto& row : items->rows()) {
        if (row.size() != 2 || !row[0].isNumber() || !row[1].isText()) continue;
        const auto found = keysOf.find(Unpadded(row[1].asText()));
        if (found != keysOf.end()) found->second.push_back(row[0].asInteger());
    }
    std::string unknown, twice, keys;
    for (const std::string& code : in.codes) {
        const std::vector<int64_t>& found = keysOf[code];
        if (found.empty()) {
            unknown += (unknown.empty() ? "" : ", ") + Quoted(code);
        } else if (found.size() > 1) {
            std::string list;
            for (const int64_t key : found) list += (list.empty() ? "" : ", ") + std::to_string(key);
            twice += (twice.empty() ? "" : "; ") + Quoted(code) + " (keys " + list + ")";
        } else {
            keys += (keys.empty() ? "" : ",") + std::to_string(found.front());
        }
    }
    std::string why;
    if (!unknown.empty()) why = "no item has the code " + unknown + " of --item-codes";
    if (!twice.empty()) why += (why.empty() ? "" : "; ") + std::string("more than one item has the code ") + twice + " of --item-codes";
    if (!why.empty()) return why + ": nothing was changed; give the codes of items that are there, or the items' keys with --keys";
    in.keyList = keys;
    return "";
}

}  // namespace qor::qorvat
