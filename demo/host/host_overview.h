// What the demo host's window shows: the tax categories with their rate
// rows and how much each one carries, and the items with their VAT
// category. Read afresh from the database on every call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/standin_session.h"

namespace qor::demo {

struct TaxCategoryRow {
    int code = 0;
    std::string name;
    // "24 / 13 / 6 / 0": the rates of VAT categories 0, 1, 2... in order; empty without rows.
    std::string rates;
    int64_t customers = 0;
    int64_t suppliers = 0;
    int64_t salesDocuments = 0;
    int64_t purchaseDocuments = 0;
};

struct ItemRow {
    int64_t key = 0;  // material.aa
    std::string code;
    std::string name;
    std::string vatCategory;  // the name from the value list, or the raw code, or empty for none
    std::string group;        // the group's name; "(ομάδα)" for a group itself
};

// Every category of the value list of TradePerson.TaxCat, then any code the
// tables use that the list lacks.
std::vector<TaxCategoryRow> ReadTaxCategories(standin::StandinSession& session);
std::vector<ItemRow> ReadItems(standin::StandinSession& session);

// "24" for 24.0, "6.5" for 6.5.
std::string RateText(double rate);

}  // namespace qor::demo
