// What a run refuses before its question, judged from what it read: a
// restore whose moves would meet rows of the same key, and categories the
// host's lists do not name.
#include <gtest/gtest.h>

#include "procedure/switch_collisions.h"
#include "procedure/unlisted_categories.h"

namespace qor::qorvat {
namespace {

// A name's position is its category code. The first list holds tax categories, codes 0 to 10,
// where an empty string is a code without a name; the second holds VAT categories, codes 0 to 2.
const CategoryNames kNames{{"Κανονικό", "Μειωμένο", "", "", "", "Νέοι κανονικού", "", "", "", "", "Παλαιοί κανονικού"},
                           {"Κανονικός", "Μειωμένος", "Υπερμειωμένος"}};

// Flattens each category's keys into one row per key, in the order given: {0, {"0", "1"}} becomes
// the rows (0, "0") and (0, "1").
std::vector<KeyedRow> Rows(std::vector<std::pair<int64_t, std::vector<std::string>>> categories) {
    std::vector<KeyedRow> rows;
    for (const auto& [category, keys] : categories)
        for (const std::string& key : keys) rows.push_back({category, key});
    return rows;
}

TEST(SwitchCollision, NamesTheFirstMoveThatMeetsRowsOfTheSameKey) {
    const std::vector<std::string> rates{"0", "1", "2"};
    struct Case {
        const char* name;
        // The braces give the second move's from and to, then the first move's: {5, 1, 0, 10}
        // moves 0 to 10 and afterwards 5 to 1. Empty braces keep the defaults, which move 0 to 10
        // first.
        SwitchInput in;
        std::vector<KeyedRow> rows;
        std::string said;  // empty: no collision
    };
    // The moves are judged in sequence, not each against the rows as read. With {5, 10, 0, 10}
    // category 10 starts empty, but the first move brings it keys 0, 1 and 2, so key 1 from
    // category 5 collides. With {5, 0, 0, 10} the first move has already emptied category 0, so
    // the same keys arriving from 5 meet nothing.
    const std::vector<Case> cases{
        {"the dialog's restore before any transfer", {}, Rows({{0, rates}, {5, rates}}), ""},
        {"the dialog's restore after a transfer into 10",
         {},
         Rows({{0, rates}, {5, rates}, {10, rates}}),
         "InvVat: the rows of category 0 Κανονικό would take category 10 Παλαιοί κανονικού, which already holds rows "
         "of the same VATCtgr 0, 1, 2 (3 rows)"},
        {"one rate in the way", {}, Rows({{0, rates}, {10, {"2"}}}), "VATCtgr 2 (1 row)"},
        {"rates of other VAT categories are no collision", {}, Rows({{0, {"0", "1"}}, {10, {"2"}}}), ""},
        {"the second move meets rows left in its category",
         {5, 1, 0, 10},
         Rows({{0, rates}, {1, {"0"}}, {5, rates}}),
         "the rows of category 5 Νέοι κανονικού would take category 1 Μειωμένο"},
        {"the second move meets the rows the first moved",
         {5, 10, 0, 10},
         Rows({{0, rates}, {5, {"1"}}}),
         "the rows of category 5 Νέοι κανονικού would take category 10 Παλαιοί κανονικού, which already holds rows "
         "of the same VATCtgr 1 (1 row)"},
        {"the second move takes the code the first emptied", {5, 0, 0, 10}, Rows({{0, rates}, {5, rates}}), ""},
        {"new and old alike move nothing", {3, 10, 3, 10}, Rows({{3, rates}, {10, rates}}), ""},
        {"a category moved onto itself", {5, 0, 7, 7}, Rows({{7, rates}, {5, {"0"}}, {0, {"1"}}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string said = SwitchCollision(c.in, "InvVat", "VATCtgr", c.rows, kNames);
        // An empty expectation needs an exact comparison, since find("") succeeds on every string
        // and would let an unexpected collision pass.
        if (c.said.empty()) EXPECT_EQ(said, "");
        else EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

Invocation Line(Procedure procedure) {
    Invocation inv;
    inv.mode = Mode::Run;
    inv.procedure = procedure;
    return inv;
}

TEST(UnlistedCategories, AreRefusedAgainstTheListsGivenAndNamedOtherwise) {
    Invocation restore = Line(Procedure::Switch);
    // 12 lies past the last tax category code, 10.
    restore.switchInput.toOldCat = 12;
    Invocation items = Line(Procedure::Items);
    items.items.newCategory = 7;
    Invocation listed = Line(Procedure::Items);
    listed.items.newCategory = 2;
    Invocation negative = Line(Procedure::Switch);
    // This is below the lists rather than past their end, and the table expects neither a refusal
    // nor a note for it.
    negative.switchInput.oldCat = -1;
    TransferPlan transfer;
    // Both targets, 12 and 13, are past the list, and the last field says whether the regime runs.
    // Only 12 may therefore be reported; a 13 in the note would mean the flag was ignored.
    transfer.regimes[0] = {"normal", "κανονικό", 0, int16_t{12}, {}, true};
    transfer.regimes[1] = {"reduced", "μειωμένο", 1, int16_t{13}, {}, false};
    struct Case {
        const char* name;
        Invocation inv;
        // Set for the transfer alone, whose target categories are taken from the plan; the other
        // procedures carry theirs in the invocation.
        std::optional<TransferPlan> plan;
        // The lists the configuration gives. An unlisted code is refused only when its own list is
        // among them; otherwise it is merely noted.
        std::set<std::string> given;
        std::string refusal;  // empty: none
        std::string note;     // empty: none
    };
    // The first two cases share one restore to category 12 and differ only in the list given. With
    // TradePerson.TaxCat it is refused; with SKMaterial.VATCtgr, which says nothing about tax
    // categories, the refusal is empty and the note remains.
    const std::vector<Case> cases{
        {"a restore into a tax category past the list", restore, std::nullopt, {"TradePerson.TaxCat"},
         "tax category 12 of --to-old-cat is not in the host's list TradePerson.TaxCat that /c/company.conf gives "
         "(11 entries, codes 0 to 10)",
         "tax category 12 (--to-old-cat) has no name"},
        {"the same without the list given", restore, std::nullopt, {"SKMaterial.VATCtgr"}, "",
         "tax category 12 (--to-old-cat) has no name: the host lists no such category"},
        {"a code without a name inside the list", [] {
             Invocation i = Line(Procedure::Switch);
             // Code 3 is within the eleven entries, but its name is empty, so it is treated like a
             // code past the end.
             i.switchInput.toOldCat = 3;
             return i;
         }(), std::nullopt, {"TradePerson.TaxCat"}, "tax category 3 of --to-old-cat", "tax category 3"},
        {"a regime that runs, not the one that does not", Line(Procedure::Transfer), transfer, {"TradePerson.TaxCat"},
         "tax category 12 of --normal-to", "tax category 12 (--normal-to) has no name"},
        {"an item's VAT category", items, std::nullopt, {"SKMaterial.VATCtgr"},
         "VAT category 7 of --new-category is not in the host's list SKMaterial.VATCtgr", "VAT category 7"},
        {"an item's VAT category the list has", listed, std::nullopt, {"SKMaterial.VATCtgr"}, "", ""},
        {"a negative code is the engine's to refuse", negative, std::nullopt, {"TradePerson.TaxCat"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal and the note are both built from this one result, so a code missed here
        // would be absent from both.
        const std::vector<ChosenCategory> unlisted = UnlistedCategories(c.inv, c.plan, kNames);
        const std::string refusal = UnlistedRefusal(unlisted, c.given, kNames, "/c/company.conf");
        const std::string note = UnnamedNote(unlisted);
        // Compared exactly when empty, for the same reason as in the collision test; the note
        // below is handled alike.
        if (c.refusal.empty()) EXPECT_EQ(refusal, "");
        else EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        if (c.note.empty()) EXPECT_EQ(note, "");
        else EXPECT_NE(note.find(c.note), std::string::npos) << note;
        // A regime that does not run chooses no category.
        EXPECT_EQ(note.find("--reduced"), std::string::npos) << note;
    }
}

}  // namespace
}  // namespace qor::qorvat
