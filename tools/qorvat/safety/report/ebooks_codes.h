// The VAT category codes of the tax authority's electronic books, kept as
// data that the administrator edits: keyed by regime and rate, since one
// rate can have a code of its own under more than one regime.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qor::qorvat::safety {

inline constexpr const char* kEbooksCodesFileName = "ebooks_vat_codes.csv";
inline constexpr const char* kAnyRegime = "any";

struct EbooksCode {
    std::string regime;  // "normal", "reduced" or "any"
    double rate = 0;
    std::string code;
};

using EbooksCodes = std::vector<EbooksCode>;

// regime,rate,code lines; '#' lines and blank lines pass. Throws
// std::runtime_error naming the line that is not one.
EbooksCodes ParseEbooksCodes(const std::string& text);
// Throws std::runtime_error naming the file.
EbooksCodes LoadEbooksCodes(const std::string& path);

// The code of a rate under a regime (empty when the regime is not known):
// the regime's own row first, then a row for any regime; when the regime is
// not known, the one code the rate has under any regime, if it has only one.
std::optional<std::string> CodeFor(const EbooksCodes& codes, const std::string& regime, double rate);

}  // namespace qor::qorvat::safety
