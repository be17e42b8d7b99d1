/*
 * Reads the books before a run and tells what the run would change, or why it must not start.
 * PreviewRun picks the preview of the procedure; each one fills the same RunPreview, with the
 * description in what and the reason to stop in refusal. A refusal is returned as text, not
 * thrown, and may stand beside a description already written. The queries built here are selects,
 * so they show the state before the run's first statement, and collisions that the run itself
 * would cause have to be worked out in the program. The note on unnamed categories is added last,
 * whichever preview ran.
 */
#include "procedure/run_preview.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "base/shown_number.h"
#include "base/terminal_text.h"
#include "items/item_messages.h"
#include "items/item_statements.h"
#include "procedure/statement_log.h"
#include "procedure/switch_collisions.h"
#include "procedure/unlisted_categories.h"
#include "standin/standin_data_set.h"

namespace qor::qorvat {
namespace {

// Indexed by a rate's place in RegimePlan::rates, which is also its VAT category code in InvVat,
// so the order and the count must match that array.
constexpr const char* kRateNames[] = {"high", "low", "super-reduced"};

// Returns the rows by value: they belong to the data set, which is gone once the return expression
// ends, so a reference would dangle.
std::vector<std::vector<Value>> Rows(standin::StandinSession& session, const std::string& sql) {
    return session.Query(sql)->rows();
}

// An answer without a row or a column counts as 0, so a caller can't tell it from a true count of
// none.
int64_t Count(standin::StandinSession& session, const std::string& sql) {
    const auto rows = Rows(session, sql);
    return rows.empty() || rows[0].empty() ? 0 : rows[0][0].asInteger();
}

std::string Code(int16_t code) { return std::to_string(code); }

// Describes both regimes to the end even after a refusal is found, so the text stays complete;
// only the first refusal is kept. A regime that runs must have toOldCat set, which PrepareTransfer
// checks.
void PreviewTransfer(const TransferPlan& plan, const CategoryNames& names, standin::StandinSession& session,
                     RunPreview& preview) {
    std::ostringstream what;
    // Old-rates categories already claimed by an earlier regime. The count read from InvVat can't
    // show this clash, because the first regime's copy has not been made yet when the second is
    // previewed.
    std::map<int16_t, const char*> copiedInto;
    for (const RegimePlan& regime : plan.regimes) {
        if (!regime.runs) {
            what << "  " << regime.name << " regime: not run (no rate given)\n";
            continue;
        }
        const int16_t into = *regime.toOldCat;
        what << "  " << regime.name << " regime: the rates of category " << Named(names.tax, regime.oldCat)
             << " are copied to the old-rates category " << Named(names.tax, into) << ", then\n";
        // Present rates by VAT category code. A row with a null or non-numeric rate is left out
        // and so reads as "no rate" below.
        std::map<int64_t, double> current;
        for (const auto& row : Rows(session, "select VATCtgr, VATVal from InvVat where TaxCat = " + Code(regime.oldCat)))
            if (row.size() == 2 && row[0].isNumber() && row[1].isNumber()) current[row[0].asInteger()] = row[1].asDouble();
        for (std::size_t i = 0; i < regime.rates.size(); ++i) {
            const auto found = current.find(static_cast<int64_t>(i));
            const std::string was = found == current.end() ? "no rate" : FormatNumber(found->second);
            what << "    " << kRateNames[i] << " (VAT category " << Named(names.vat, static_cast<int32_t>(i)) << "): ";
            // A rate of 0 means none was given. With rates 24, 0, 6 over present 23, 13, 6 the
            // lines read "23 -> 24", "13, left as it is" and "6 -> 6".
            if (regime.rates[i] > 0) what << was << " -> " << FormatNumber(regime.rates[i]) << "\n";
            else what << was << ", left as it is\n";
        }
        // If the normal and the reduced regime both name category 5, the normal one enters 5 in
        // the map on its turn and the reduced one finds it there on the next. This is tested
        // before the row count, so the clash between the regimes is the reason given when the
        // second regime fails both tests.
        if (preview.refusal.empty()) {
            if (const auto earlier = copiedInto.find(into); earlier != copiedInto.end())
                preview.refusal = "the " + std::string(earlier->second) + " and the " + regime.name +
                                  " regime both copy their rates to category " + Named(names.tax, into) +
                                  ": the second copy would collide with the first; give each its own old-rates category";
        }
        copiedInto.emplace(into, regime.name);
        // Any row already in the target category stops the transfer, whatever its VAT category:
        // the test is on the category as a whole, not on the single keys the copies would take.
        const int64_t held = Count(session, "select count(1) from InvVat where TaxCat = " + Code(into));
        if (held > 0 && preview.refusal.empty())
            preview.refusal = "the old-rates category " + Named(names.tax, into) + " of the " + regime.name +
                              " regime already holds rates (" + std::to_string(held) + (held == 1 ? " row" : " rows") +
                              " of InvVat): the copies of the rates of category " + Named(names.tax, regime.oldCat) +
                              " would collide with them; choose an old-rates category that holds none";
    }
    preview.what = "the transfer will change:\n" + what.str();
}

// The tables whose unique key holds the category beside other columns.
struct UniqueKey {
    const char* table;
    const char* category;
    std::vector<const char*> rest;
};
// The order of rest is the order of the selected columns: row[0] is the category and row[i] is
// rest[i - 1]. A table added here is checked with no further code.
const std::vector<UniqueKey> kUniqueKeys{
    {"InvVat", "TaxCat", {"VATCtgr"}},
    {"APMdlAcs", "TaxCategory", {"PostModelID", "AccTypeAA", "AccModelID"}},
};

// The switch's collisions read from the books, for every table with such a
// key; empty when none collides.
std::string SwitchCollisions(const SwitchInput& in, standin::StandinSession& session, const CategoryNames& names) {
    // All four codes are read, sources and targets alike, since a clash needs both the rows that
    // move and the rows they would land on. A code that appears twice does no harm inside "in".
    const std::string codes = std::to_string(in.newCat) + ", " + std::to_string(in.toNewCat) + ", " +
                              std::to_string(in.oldCat) + ", " + std::to_string(in.toOldCat);
    std::string found;
    for (const UniqueKey& key : kUniqueKeys) {
        std::string columns = key.category;
        std::string shownColumns;
        for (const char* column : key.rest) {
            columns += std::string(", ") + column;
            shownColumns += (shownColumns.empty() ? "" : "/") + std::string(column);
        }
        std::vector<KeyedRow> rows;
        for (const auto& row : Rows(session, "select " + columns + " from " + key.table + " where " + key.category +
                                                 " in (" + codes + ")")) {
            // A null in a unique key collides with nothing.
            bool whole = row.size() == key.rest.size() + 1;
            for (const Value& v : row) whole = whole && !v.isNull() && !v.isEmpty();
            if (!whole || !row[0].isNumber()) continue;
            KeyedRow keyed{row[0].asInteger(), ""};
            // The other key columns are joined into one text to compare by. An APMdlAcs row 2, 7,
            // 1, 30 becomes category 2 with the key "7/1/30", in the same order as shownColumns,
            // so a message can set names and values side by side.
            for (std::size_t i = 1; i < row.size(); ++i)
                keyed.key += (i > 1 ? "/" : "") + (row[i].isNumber() ? std::to_string(row[i].asInteger())
                                                  : row[i].isText() ? TerminalText(row[i].asText()) : std::string("?"));
            rows.push_back(std::move(keyed));
        }
        // Each table is judged on its own, and the clashes of all tables are gathered, so the user
        // sees every one of them at once instead of one per attempt.
        const std::string clash = SwitchCollision(in, key.table, shownColumns, rows, names);
        if (!clash.empty()) found += (found.empty() ? "" : "; ") + clash;
    }
    return found;
}

// The description is written before the collisions are looked for, so a refused switch still says
// what it would have done.
void PreviewSwitch(const SwitchInput& in, const CategoryNames& names, standin::StandinSession& session,
                   RunPreview& preview) {
    preview.what = "the switch will change the tax category in every table:\n"
                   "  the category in use " + Named(names.tax, in.oldCat) + " becomes " + Named(names.tax, in.toOldCat) +
                   "\n  the category of the new rates " + Named(names.tax, in.newCat) + " becomes " +
                   Named(names.tax, in.toNewCat) + "\n";
    // The dialog's own restore takes the new rates' category into the one in
    // use; the other way round, the rates in use go where the new ones were.
    const SwitchInput dialogs;
    // One matching side is enough for the note. Were the dialog's defaults 5 for the new rates and
    // 1 for the one in use, a switch with newCat 1 would get it whatever its oldCat, unless that
    // is 1 too; equal codes swap nothing and are left out.
    if (in.newCat != in.oldCat && (in.newCat == dialogs.oldCat || in.oldCat == dialogs.newCat))
        preview.what += "  note: this restore runs the other way round from the dialog's: it takes " +
                        Named(names.tax, in.newCat) + " for the category of the new rates and " +
                        Named(names.tax, in.oldCat) + " for the one in use, where the dialog takes " +
                        Named(names.tax, dialogs.newCat) + " and " + Named(names.tax, dialogs.oldCat) + "\n";
    // A move onto rows of the same key fails half-way through the unit: refused first.
    if (const std::string clash = SwitchCollisions(in, session, names); !clash.empty())
        preview.refusal = "the restore would move rows onto rows of the same key already there: " + clash +
                          "; nothing was changed; choose categories that hold none of them";
}

// The keys of the list, as written between its commas.
std::vector<std::string> ListedKeys(const std::string& list) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    // The test is <= so that an empty piece after a last comma is still seen: "7," gives "7" and
    // "", and an empty list gives one empty key. substr accepts a start equal to the size, but not
    // one beyond it.
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        std::string key = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t first = key.find_first_not_of(" \t");
        // Blanks are cut at both ends only: " 101 , 102" gives "101" and "102". A piece of nothing
        // but blanks becomes empty, as find_last_not_of would have no position to give.
        key = first == std::string::npos ? "" : key.substr(first, key.find_last_not_of(" \t") - first + 1);
        keys.push_back(key);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return keys;
}

// Each item the change reaches, by its code and name as the host's users
// know it, and whether it moves: the statement moves only the items still
// in the category of the items chosen, so an item of a group that is in
// another category, or already in the new one, stays where it is.
void PreviewItemMoves(const ItemsInput& in, std::optional<int64_t> chosen, const CategoryNames& names,
                      standin::StandinSession& session, RunPreview& preview) {
    // Items under one heading. The heading depends only on the parts of the map's key, so the
    // first row of a group can set it for all the others.
    struct Group {
        std::string heading;
        std::vector<std::string> items;
    };
    // Those that move first, then those that stay by their category, a null one last.
    std::map<std::pair<bool, int64_t>, Group> groups;
    // KeyStatement also brings in the items of the groups, where the bare key list would give just
    // the chosen ones. The order by keeps the items of each heading sorted by code.
    for (const auto& row : Rows(session, "select vatctgr, aa, code, name from material where aa in (" +
                                             items::KeyStatement(in.keyList) + ") order by vatctgr, code, aa")) {
        if (row.size() != 4) continue;
        // A null category matches no "vatctgr=" of the statement: its item stays.
        const bool numbered = row[0].isNumber();
        // The 0 only fills the place of a null category; each use below tests numbered first, so
        // such an item is not taken for one of category 0.
        const int64_t category = numbered ? row[0].asInteger() : 0;
        const std::string from = numbered ? Named(names.vat, static_cast<int32_t>(category)) : "no VAT category";
        // Nothing moves when chosen is empty, as when no chosen item has a category, or when the
        // chosen category is already the new one.
        const bool moves = numbered && chosen && category == *chosen && category != in.newCategory;
        // false sorts before true, so the negated flag puts the moving items first. With chosen 1
        // and new 2, items in 1 get {false, 1}, in 0 {true, 0}, in 2 {true, 2} and null ones
        // {true, INT64_MAX}, and are printed in that order.
        Group& group = groups[{!moves, numbered ? category : INT64_MAX}];
        if (group.heading.empty())
            group.heading = moves ? "from " + from + " to " + Named(names.vat, in.newCategory)
                            : numbered && category == in.newCategory ? "already in " + from + ", left as they are"
                                                                     : "in " + from + ", not the category of the items chosen: left as they are";
        const auto text = [](const Value& v) { return v.isText() ? TerminalText(v.asText()) : v.isNumber() ? std::to_string(v.asInteger()) : std::string("?"); };
        group.items.push_back(text(row[2]) + " " + text(row[3]) + " (key " + text(row[1]) + ")");
    }
    std::ostringstream what;
    what << "the item change will set the VAT category of the items "
         << (in.keysAreSelect ? "that the statement selects" : "with the keys " + TerminalText(in.keyList))
         << ", and of the items of the item groups among them, that are still in the category of the items chosen:\n";
    // The first twenty of each by name, then how many more: a long list stays readable.
    constexpr std::size_t kNamed = 20;
    for (const auto& [order, group] : groups) {
        // The heading counts the whole group, not the lines shown: 25 items give "25 items",
        // twenty lines and "... and 5 more".
        what << "  " << group.heading << " (" << Counted(static_cast<long long>(group.items.size()), "item", "items") << "):\n";
        for (std::size_t i = 0; i < group.items.size() && i < kNamed; ++i) what << "    " << group.items[i] << "\n";
        if (group.items.size() > kNamed) what << "    ... and " << group.items.size() - kNamed << " more\n";
    }
    preview.what = what.str();
}

// First makes sure that the keys reach items, then that the chosen items share one category, and
// only then lists the moves. Each refusal returns before the list is built, so what is still empty
// at that point.
void PreviewItems(const ItemsInput& in, const CategoryNames& names, standin::StandinSession& session,
                  RunPreview& preview) {
    const std::string selected = items::KeyStatement(in.keyList);
    if (!in.keysAreSelect) {
        // The listed keys are checked one by one, so a single missing key refuses the whole
        // change; a select has no such list and is refused only when it reaches no item at all.
        std::set<int64_t> found;
        for (const auto& row : Rows(session, "select aa from material where aa in (" + in.keyList + ")"))
            if (!row.empty() && row[0].isNumber()) found.insert(row[0].asInteger());
        std::string missing;
        std::size_t count = 0;
        // The first twenty by name, then how many in all: a long list stays readable.
        constexpr std::size_t kNamed = 20;
        for (const std::string& key : ListedKeys(in.keyList)) {
            // Compared as numbers, so "007" finds the item with key 7. std::stoll throws on a
            // piece that does not start with a number, so the list must hold whole numbers by now.
            if (found.count(std::stoll(key))) continue;
            if (count < kNamed) missing += (count ? ", " : "") + key;
            ++count;
        }
        // The number is that of all missing keys, not of those left unnamed: 25 missing keys give
        // twenty names and "... (25 keys)".
        if (count > kNamed) missing += " ... (" + std::to_string(count) + " keys)";
        if (count > 0) {
            preview.refusal = std::string(count == 1 ? "no item has the key " : "no item has the keys ") + missing +
                              " of --keys: nothing was changed; give the keys of items that are there";
            return;
        }
    } else if (Count(session, "select count(1) from material where aa in (" + selected + ")") == 0) {
        preview.refusal = "the statement of --select gives the key of no item: nothing was changed";
        return;
    }
    // The engine's own check, asked before the question rather than after
    // it: the items chosen, not those of their groups, share one category.
    std::vector<std::string> held;
    // Overwritten by each numbered category, so it can be relied on only after the check below has
    // ruled out a second one.
    std::optional<int64_t> chosenCategory;
    // Uses the list itself and not KeyStatement, so a group member in another category does not
    // refuse the change; PreviewItemMoves shows it as staying.
    for (const auto& row : Rows(session, "select vatctgr, count(1) from material where aa in (" + in.keyList +
                                             ") group by vatctgr order by vatctgr"))
        if (row.size() == 2 && row[0].isNumber()) {
            // Null categories are not entered in held: items in category 1 beside items with none
            // pass as one category, and the latter are listed as left alone.
            chosenCategory = row[0].asInteger();
            held.push_back(Named(names.vat, static_cast<int32_t>(row[0].asInteger())) + " (" +
                           Counted(row[1].asInteger(), "item", "items") + ")");
        }
    if (held.size() > 1) {
        std::string list;
        for (const std::string& h : held) list += (list.empty() ? "" : ", ") + h;
        preview.refusal = std::string(items::message::kMixedCategories) +
                          " (--keys or --select): the items chosen are of the VAT categories " + list +
                          "; nothing was changed";
        return;
    }
    PreviewItemMoves(in, chosenCategory, names, session, preview);
}

}  // namespace

// The plan must be set for a transfer, because it is dereferenced without a test; the switch and
// item previews do not use it.
RunPreview PreviewRun(const Invocation& inv, const std::optional<TransferPlan>& plan, const CategoryNames& names,
                      standin::StandinSession& session) {
    RunPreview preview;
    switch (inv.procedure.value()) {
        case Procedure::Switch: PreviewSwitch(inv.switchInput, names, session, preview); break;
        case Procedure::Transfer: PreviewTransfer(*plan, names, session, preview); break;
        case Procedure::Items: PreviewItems(inv.items, names, session, preview); break;
    }
    // Said in the preview, and again by the question.
    preview.unnamed = UnnamedNote(UnlistedCategories(inv, plan, names));
    // Added even when the run is refused, so what may then hold this note and nothing else.
    if (!preview.unnamed.empty()) preview.what += "  note: " + preview.unnamed + "\n";
    return preview;
}

}  // namespace qor::qorvat
