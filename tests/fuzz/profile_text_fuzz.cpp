// The text of a settings file read and written in memory, without the file
// that profile_file_fuzz goes through, so that far more texts are tried in
// the same time. Whatever the text: splitting it into lines and joining them
// gives it back; a write of one key reads back as written, leaves every
// other key and line as it was, in order, and changes nothing when it is
// repeated.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/profile_text.h"

namespace {

using namespace qor::settings;

struct Target {
    const char* section;
    const char* key;
};

// The keys the add-in reads and writes, in the letter case it uses and in another.
constexpr std::array<Target, 4> kTargets{{
    {"OLDTAXCATEGS", "CategNormal"},
    {"OLDTAXCATEGS", "categreduced"},
    {"NEWVATSNORMAL", "VatHigh"},
    {"newvatsreduced", "VATVLOW"},
}};

// A line ending in lone CRs may have one of them joined with the LF of the
// line a write adds after it; lines are compared without their CRs.
std::string WithoutTrailingCr(std::string s) {
    while (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // The first three bytes choose the key written, another key, and the
    // value; the rest is the file.
    const Target target = kTargets[data[0] % kTargets.size()];
    const std::string value = std::to_string(static_cast<int16_t>(data[1] | (data[2] << 8)));
    const std::string_view original(reinterpret_cast<const char*>(data + 3), size - 3);

    const std::vector<ProfileLine> before = SplitProfileLines(original);
    Require(JoinProfileLines(before) == original);

    const std::string written = WriteProfileValue(original, target.section, target.key, value);
    Require(ReadProfileValue(written, target.section, target.key) == value);
    Require(WriteProfileValue(written, target.section, target.key, value) == written);

    // Another key reads as it did, and its value lies within one line.
    const Target other = kTargets[(data[0] / kTargets.size() + 1 + data[0]) % kTargets.size()];
    if (!(SameName(other.section, target.section) && SameName(other.key, target.key))) {
        const auto read = ReadProfileValue(original, other.section, other.key);
        if (read) Require(read->find('\n') == std::string::npos);
        Require(ReadProfileValue(written, other.section, other.key) == read);
    }

    // Every line of the original survives, in order, except the one set.
    const std::vector<ProfileLine> after = SplitProfileLines(written);
    std::size_t j = 0;
    for (const ProfileLine& line : before) {
        while (j < after.size() && WithoutTrailingCr(after[j].content) != WithoutTrailingCr(line.content)) ++j;
        if (j == after.size()) {
            const auto entry = EntryOf(line.content);
            Require(entry && SameName(entry->key, target.key));
            j = 0;
            continue;
        }
        ++j;
    }
    return 0;
}
