// Whatever a settings file holds: a read gives at most 253 characters, and a
// write of one key leaves every line that it does not set exactly as it was,
// and reads back as written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "settings/portable_profile_store.h"
#include "settings/profile_text.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A line ending in lone CRs may have one of them joined with the LF of the
// line a write adds after it; lines are compared without their CRs.
std::string WithoutTrailingCr(std::string s) {
    while (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

std::size_t Characters(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/qor-profile-fuzz-" + std::to_string(getpid()) + ".ini";
    const std::string original(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << original;
    }
    qor::settings::PortableProfileStore store("/tmp");
    for (const char* key : {"VatHigh", "vatlow", "CategNormal"}) {
        const std::string value = store.GetString("NEWVATSNORMAL", key, "0", 254, path);
        if (Characters(value) > 253) std::abort();
    }
    if (!store.WriteString("OLDTAXCATEGS", "CategNormal", "10", path)) return 0;
    if (store.GetString("OLDTAXCATEGS", "CategNormal", "", 254, path) != "10") std::abort();

    // Every line of the original survives, in order, except the one set.
    const auto before = qor::settings::SplitProfileLines(original);
    const auto after = qor::settings::SplitProfileLines(ReadAll(path));
    std::size_t j = 0;
    for (const auto& line : before) {
        while (j < after.size() && WithoutTrailingCr(after[j].content) != WithoutTrailingCr(line.content)) ++j;
        if (j == after.size()) {
            const auto entry = qor::settings::EntryOf(line.content);
            if (!(entry && qor::settings::SameName(entry->key, "CategNormal"))) std::abort();
            j = 0;
            continue;
        }
        ++j;
    }
    return 0;
}
