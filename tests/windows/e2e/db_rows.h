// The host tables read back through a plain connection of their own, for
// checks of what a run committed.
#pragma once

#include <map>
#include <string>

#include "standin/standin_session.h"

namespace qor::e2e {

using Categories = std::map<int64_t, int64_t>;  // key -> category

Categories CategoriesOf(standin::StandinSession& session, const std::string& table, const std::string& column,
                        const std::string& key = "AA");
// VAT category -> rate, of one tax category.
std::map<int64_t, double> RatesOf(standin::StandinSession& session, int taxCat);
// Every row whose category is a key of fromTo gets the mapped category.
Categories Moved(Categories before, const std::map<int64_t, int64_t>& fromTo);
std::string Describe(const Categories& categories);
std::string Describe(const std::map<int64_t, double>& rates);

}  // namespace qor::e2e
