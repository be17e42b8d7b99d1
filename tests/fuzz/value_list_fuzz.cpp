// The host's value list becomes combo-box entries: whatever the host sends,
// the entries are the non-empty comma-free pieces, in order, and joining them
// back loses only the commas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/value_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string list(reinterpret_cast<const char*>(data), size);
    const auto entries = qor::dialogs::SplitValueList(list);
    std::string joined;
    for (const auto& e : entries) {
        if (e.empty() || e.find(',') != std::string::npos) std::abort();
        joined += e;
    }
    std::string withoutCommas;
    for (char c : list)
        if (c != ',') withoutCommas += c;
    if (joined != withoutCommas) std::abort();
    return 0;
}
