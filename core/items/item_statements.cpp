#include "items/item_statements.h"

namespace qor::items {

bool IsSelectStatement(const std::string& keyList) {
    // Only ASCII letters matter for the keyword, so the upper-casing leaves
    // every other byte (UTF-8 included) as it is and needs no locale.
    std::string upper = keyList;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper.find("SELECT ") != std::string::npos;
}

std::string GroupClause(const std::string& keyList) {
    return " union select material.aa from material inner join material mg on mg.aa=material.grguideaa where mg.aa in (" +
           keyList + " ) and mg.GrGuide=1";
}

std::string KeyStatement(const std::string& keyList) {
    if (IsSelectStatement(keyList)) return keyList + GroupClause(keyList);
    return "select aa from material where aa in (" + keyList + ")" + GroupClause(keyList);
}

std::string UpdateStatement(int16_t newCategory, int16_t currentCategory, const std::string& keyStatement) {
    return "update material set vatctgr =" + std::to_string(newCategory) + " where vatctgr=" +
           std::to_string(currentCategory) + " and aa in (" + keyStatement + ")";
}

}  // namespace qor::items
