/*
 * Reads two-column query results into ordered maps, works out the map a run should leave, and
 * prints maps for the detail of a check.
 */
#include "e2e/db_rows.h"

#include "standin/standin_data_set.h"

namespace qor::e2e {

Categories CategoriesOf(standin::StandinSession& session, const std::string& table, const std::string& column,
                        const std::string& key) {
    Categories result;
    const auto data = session.Query("select " + key + ", " + column + " from " + table);
    // A NULL category becomes -999, so the row stays in the map and differs from category 0. A
    // repeated key keeps its last row.
    for (const auto& row : data->rows())
        result[row.at(0).asInteger()] = row.at(1).isNull() ? -999 : row.at(1).asInteger();
    return result;
}

std::map<int64_t, double> RatesOf(standin::StandinSession& session, int taxCat) {
    std::map<int64_t, double> result;
    const auto data = session.Query("select VATCtgr, VATVal from InvVat where TaxCat = " + std::to_string(taxCat));
    for (const auto& row : data->rows()) result[row.at(0).asInteger()] = row.at(1).asDouble();
    return result;
}

// Changes its own copy and looks each category up once, so mappings do not chain: with {0->1,
// 1->0} a row at 0 ends at 1.
Categories Moved(Categories before, const std::map<int64_t, int64_t>& fromTo) {
    for (auto& [key, cat] : before)
        if (const auto it = fromTo.find(cat); it != fromTo.end()) cat = it->second;
    return before;
}

std::string Describe(const Categories& categories) {
    std::string text;
    for (const auto& [key, cat] : categories) text += std::to_string(key) + ":" + std::to_string(cat) + " ";
    return text;
}

std::string Describe(const std::map<int64_t, double>& rates) {
    std::string text;
    for (const auto& [ctgr, rate] : rates) text += std::to_string(ctgr) + "=" + std::to_string(rate) + " ";
    return text;
}

}  // namespace qor::e2e
