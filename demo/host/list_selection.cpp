/*
 * Serves a list of record keys, fixed at construction, through the host's iterator interface;
 * callers use the key text, not row by row reading.
 */
#include "list_selection.h"

namespace qor::demo {

std::string JoinKeys(const std::vector<int64_t>& keys) {
    std::string text;
    for (const int64_t key : keys) {
        if (!text.empty()) text += ',';
        text += std::to_string(key);
    }
    return text;
}

ListSelection::ListSelection(std::shared_ptr<HostSession> session, std::vector<int64_t> keys)
    : session_(std::move(session)), keys_(std::move(keys)) {}

// Fetch moves to no row, so a column read is refused instead of given an empty value.
Value ListSelection::FieldValue(int32_t) {
    throw HostFailure("the selection of a list has no current row");
}

// The filter matches no record.
std::shared_ptr<HostBusinessObject> ListSelection::BusinessObject() {
    // The business object of the list's entity, as the host would give it.
    return session_->OpenDataSet("material", "", "1 = 0", "")->BusinessObject();
}

// Any other request returns 0 and leaves keys untouched.
int16_t ListSelection::SelectedKeys(int32_t which, std::string& keys) {
    if (which != -1) return 0;
    keys = JoinKeys(keys_);
    return -1;
}

}  // namespace qor::demo
