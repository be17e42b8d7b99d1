// The host's key list decides the form of the item statements. Whatever it
// holds, the classification agrees with a plain search of the upper-cased
// text, and the key statement embeds the list unchanged in the form chosen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "items/item_statements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string keys(reinterpret_cast<const char*>(data), size);
    std::string upper = keys;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool select = qor::items::IsSelectStatement(keys);
    if (select != (upper.find("SELECT ") != std::string::npos)) std::abort();

    const std::string statement = qor::items::KeyStatement(keys);
    const std::string group = qor::items::GroupClause(keys);
    const std::string expected = select ? keys + group : "select aa from material where aa in (" + keys + ")" + group;
    if (statement != expected) std::abort();
    if (group.find(keys) == std::string::npos) std::abort();
    return 0;
}
