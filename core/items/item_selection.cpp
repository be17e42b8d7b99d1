/*
 * Turns the host's selection into one shared VAT category, or into a message that ends the run.
 * The key list read from the iterator goes unchanged into both queries and then into the dialog.
 * The first query proves that the rows agree, so the second may take the category from whichever
 * row comes first. The steps depend on that order, and only a valid category code reaches
 * ShowModal.
 */
#include "items/item_selection.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/statuses.h"
#include "items/item_messages.h"
#include "items/item_queries.h"

namespace qor::items {
namespace {

using namespace message;

void Tell(Component& component, const char* text, ui::Icon icon) {
    component.messages().Show(ui::Message{text, std::nullopt, ui::Buttons::Ok, icon});
}

}  // namespace

// Null counts as a category of its own here: rows holding 3 and null give two distinct rows, hence
// a count of 2 and a mixed selection.
std::string CategoryCountQuery(const std::string& keyList) {
    return "select count(1) from (select distinct vatctgr from material where aa in (" + keyList + ")) s";
}

std::string CategoryQuery(const std::string& keyList, int32_t databaseKind) {
    if (databaseKind == engine::kOracleDatabaseKind)
        return "select vatctgr from material where aa in (" + keyList + ") and ROWNUM = 1 ";
    return "select top 1 vatctgr from material where aa in (" + keyList + ")";
}

void CheckSelectionAndShowDialog(Component& component, HostSession& session,
                                 std::shared_ptr<HostSession> dialogSession, HostIterator& pIter) {
    if (!(pIter.SelectedCount() > 0)) return Tell(component, kNoSelection, ui::Icon::None);

    std::string keyList;
    if (pIter.SelectedKeys(-1, keyList) == 0) return Tell(component, kKeysProblem, ui::Icon::Stop);

    {
        std::shared_ptr<HostDataSet> count = OpenFirstRow(session, CategoryCountQuery(keyList));
        if (!count) return Tell(component, kReadProblem, ui::Icon::Stop);
        const bool mixed = MoreThanOne(count->FieldValue(0));
        // Releases the first data set before a message waits on the user or the second query
        // opens.
        count.reset();
        if (mixed) return Tell(component, kMixedCategories, ui::Icon::Stop);
    }

    std::shared_ptr<HostDataSet> category = OpenFirstRow(session, CategoryQuery(keyList, session.DatabaseKind()));
    if (!category) return Tell(component, kReadProblem, ui::Icon::Stop);

    ItemVatDialog& dialog = component.ItemDialog();
    dialog.SetUISession(std::move(dialogSession));
    dialog.SetSelectedPKs(keyList);
    // The dialog already holds the session and keys at this point, but it is not shown unless the
    // code converts.
    const std::optional<int16_t> code = AsCategoryCode(category->FieldValue(0));
    if (!code) {
        category.reset();
        return Tell(component, kInvalidCategory, ui::Icon::Stop);
    }
    dialog.SetCurrVATCateg(*code);
    category.reset();
    dialog.ShowModal();
}

}  // namespace qor::items
