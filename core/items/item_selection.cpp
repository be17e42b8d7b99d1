#include "items/item_selection.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/statuses.h"

namespace qor::items {
namespace {

const char* const kNoSelection = "Δεν έχουν επιλεγεί εγγραφές";
const char* const kKeysProblem = "Πρόβλημα κατά τη διαχείριση των επιλεγμένων εγγραφών.";
const char* const kReadProblem = "Πρόβλημα κατά την ανάγνωση του αριθμού των επιλεγμένων εγγραφών.";
const char* const kMixedCategories = "Όλα τα επιλεγμένα είδη πρέπει να ανήκουν στην ίδια φορολογική κατηγορία";
const char* const kInvalidCategory =
    "Η κατηγορία ΦΠΑ των επιλεγμένων ειδών δεν είναι έγκυρη (κενή ή εκτός ορίων). Η διαδικασία δεν μπορεί να συνεχίσει.";

void Tell(Component& component, const char* text, ui::Icon icon) {
    component.messages().Show(ui::Message{text, std::nullopt, ui::Buttons::Ok, icon});
}

// Opens the query and moves to its first row; nullptr when there is none
// (the data set already released). The host is asked for the end flag even
// after a failed fetch: both answers decide, and the host sees both calls.
std::shared_ptr<HostDataSet> OpenFirstRow(HostSession& session, const std::string& sql) {
    std::shared_ptr<HostDataSet> rows = session.OpenQuery(sql, Value());
    const int16_t fetched = rows->Fetch();
    const int16_t atEnd = rows->AtEnd(0);
    if (fetched != 0 || atEnd != 0) return nullptr;
    return rows;
}

// A column read as a number. Some drivers hand every column over as text, so
// a text that holds a plain decimal number counts as that number.
std::optional<double> AsNumber(const Value& value) {
    if (value.isNumber()) return value.asDouble();
    if (!value.isText()) return std::nullopt;
    const std::string& text = value.asText();
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(' ');
    double number = 0;
    const char* const begin = text.data() + first;
    const char* const end = text.data() + last + 1;
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

// The count of distinct categories is more than one. A count that is no
// number at all (null, empty) cannot say so and lets the check pass, as a
// comparison with a null does.
bool MoreThanOne(const Value& count) {
    if (count.isNull() || count.isEmpty()) return false;
    const std::optional<double> number = AsNumber(count);
    if (!number) throw ValueTypeError("the number of categories is not a number");
    return *number > 1;
}

// The shared category as a 16-bit code; nullopt for a null, a fraction or a
// number out of range, which no VAT category position can be.
std::optional<int16_t> AsCategoryCode(const Value& value) {
    const std::optional<double> number = AsNumber(value);
    if (!number || std::trunc(*number) != *number) return std::nullopt;
    if (*number < std::numeric_limits<int16_t>::min() || *number > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(*number);
}

}  // namespace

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
        count.reset();
        if (mixed) return Tell(component, kMixedCategories, ui::Icon::Stop);
    }

    std::shared_ptr<HostDataSet> category = OpenFirstRow(session, CategoryQuery(keyList, session.DatabaseKind()));
    if (!category) return Tell(component, kReadProblem, ui::Icon::Stop);

    ItemVatDialog& dialog = component.ItemDialog();
    dialog.SetUISession(std::move(dialogSession));
    dialog.SetSelectedPKs(keyList);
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
