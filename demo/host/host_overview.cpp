/*
 * Turns the session's dictionary entries and query results into plain rows ready for display. The
 * tax categories are merged by code from three sources: the names in a dictionary value list, the
 * rate rows, and the record counts of four tables. The items come from one joined query, with
 * their VAT category names looked up in a second value list. A code without a name is shown as its
 * number instead of being dropped. Failures of a query are not caught here and reach the caller.
 */
#include "host_overview.h"

#include <map>
#include <set>
#include <sstream>

#include "dialogs/value_list.h"
#include "standin/standin_data_set.h"

namespace qor::demo {
namespace {

// Missing field definitions or an unknown field give an empty list, which makes NameOf fall back
// to raw numbers.
std::vector<std::string> ValueListOf(standin::StandinSession& session, const std::string& field) {
    const auto fields = session.Dictionary()->Fields();
    const auto def = fields ? fields->Item(field) : nullptr;
    return def ? dialogs::SplitValueList(def->ValueList()) : std::vector<std::string>{};
}

// The table name goes into the SQL text as it stands, so pass only fixed names, as
// ReadTaxCategories does. Records with a null TaxCat form a group of their own, which is skipped.
std::map<int64_t, int64_t> CountPerCategory(standin::StandinSession& session, const std::string& table) {
    std::map<int64_t, int64_t> counts;
    const auto data = session.Query("select TaxCat, count(*) from " + table + " group by TaxCat");
    for (const auto& row : data->rows())
        if (!row.at(0).isNull()) counts[row.at(0).asInteger()] = row.at(1).asInteger();
    return counts;
}

// The grouped query returns no row for a code nobody uses, so a missing entry means a count of 0.
int64_t Lookup(const std::map<int64_t, int64_t>& counts, int64_t code) {
    const auto it = counts.find(code);
    return it == counts.end() ? 0 : it->second;
}

// A code is the position of its name in the value list. With two names, code 1 gives the second
// name, while 2 and -1 give "2" and "-1".
std::string NameOf(const std::vector<std::string>& names, int64_t code) {
    if (code >= 0 && code < static_cast<int64_t>(names.size())) return names[static_cast<std::size_t>(code)];
    return std::to_string(code);
}

}  // namespace

std::string RateText(double rate) {
    std::ostringstream out;
    // The stream's default of 6 digits would turn 12.34567 into 12.3457; 15 digits keep it without
    // exposing binary rounding noise.
    out.precision(15);
    out << rate;
    return out.str();
}

std::vector<TaxCategoryRow> ReadTaxCategories(standin::StandinSession& session) {
    const std::vector<std::string> names = ValueListOf(session, "TradePerson.TaxCat");
    std::map<int64_t, std::string> rates;
    // The order by VATCtgr matters: the loop appends rates as they arrive, so rows of 24 and then
    // 13 for one category become "24 / 13".
    const auto rateRows = session.Query("select TaxCat, VATCtgr, VATVal from InvVat order by TaxCat, VATCtgr");
    for (const auto& row : rateRows->rows()) {
        std::string& text = rates[row.at(0).asInteger()];
        if (!text.empty()) text += " / ";
        text += RateText(row.at(2).asDouble());
    }
    const auto customers = CountPerCategory(session, "Client");
    const auto suppliers = CountPerCategory(session, "Supplier");
    const auto sales = CountPerCategory(session, "DocHdSal");
    const auto purchases = CountPerCategory(session, "DocHdPur");

    // The set removes duplicates and sorts the codes. Three names with counts for codes 1 and 5
    // give rows 0, 1, 2 and 5.
    std::set<int64_t> codes;
    for (std::size_t i = 0; i < names.size(); ++i) codes.insert(static_cast<int64_t>(i));
    for (const auto* counts : {&customers, &suppliers, &sales, &purchases})
        for (const auto& [code, n] : *counts) codes.insert(code);
    for (const auto& [code, text] : rates) codes.insert(code);

    std::vector<TaxCategoryRow> result;
    for (const int64_t code : codes) {
        TaxCategoryRow row;
        row.code = static_cast<int>(code);
        row.name = NameOf(names, code);
        const auto r = rates.find(code);
        if (r != rates.end()) row.rates = r->second;
        row.customers = Lookup(customers, code);
        row.suppliers = Lookup(suppliers, code);
        row.salesDocuments = Lookup(sales, code);
        row.purchaseDocuments = Lookup(purchases, code);
        result.push_back(std::move(row));
    }
    return result;
}

std::vector<ItemRow> ReadItems(standin::StandinSession& session) {
    const std::vector<std::string> vatNames = ValueListOf(session, "SKMaterial.VATCtgr");
    // The left join keeps items that belong to no group; their g.name is null.
    const auto data = session.Query(
        "select m.aa, m.code, m.name, m.vatctgr, m.GrGuide, g.name from material m "
        "left join material g on g.aa = m.grguideaa order by m.code");
    std::vector<ItemRow> result;
    for (const auto& row : data->rows()) {
        ItemRow item;
        item.key = row.at(0).asInteger();
        item.code = row.at(1).asText();
        item.name = row.at(2).asText();
        if (!row.at(3).isNull()) item.vatCategory = NameOf(vatNames, row.at(3).asInteger());
        // The group marker wins over the name of a parent group. The isText test leaves the field
        // empty when the join found no group.
        if (!row.at(4).isNull() && row.at(4).asInteger() == 1) item.group = "(ομάδα)";
        else if (row.at(5).isText()) item.group = row.at(5).asText();
        result.push_back(std::move(item));
    }
    return result;
}

}  // namespace qor::demo
