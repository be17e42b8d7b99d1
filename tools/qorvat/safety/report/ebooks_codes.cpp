/*
 * Turns the administrator's regime, rate and code lines into a list and looks up the code of a
 * rate in it. LoadEbooksCodes reads the file, hands its text to ParseEbooksCodes and puts the path
 * before any complaint. Parsing stops at the first bad line, so a caller gets the whole table or
 * an exception, never a part. SameRate decides both what counts as a duplicate row and what a
 * lookup matches, so a regime has at most one row that the parser took for a given rate.
 */
#include "safety/report/ebooks_codes.h"

#include <locale>
#include <set>
#include <sstream>
#include <stdexcept>

#include "base/file_problem.h"
#include "base/file_text.h"
#include "safety/check/expected_state.h"

namespace qor::qorvat::safety {
namespace {

// The carriage return is among the blanks because getline leaves it on lines that end in CR LF.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

EbooksCodes ParseEbooksCodes(const std::string& text) {
    EbooksCodes codes;
    std::istringstream in(text);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank and '#' lines are skipped, so the number in a complaint is the one
        // an editor shows.
        ++number;
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a BOM left by an editor
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Never returns, and the code below leans on that: fields[1] and fields[2] are read only
        // once the count of three has passed.
        const auto refuse = [&](const std::string& why) {
            throw std::runtime_error("line " + std::to_string(number) + " of the e-books codes, \"" + line + "\": " + why);
        };
        std::vector<std::string> fields;
        std::size_t start = 0;
        // An empty last field is kept: "normal,24," gives three fields, so it is refused for its
        // missing code and not for its shape.
        for (;;) {
            const std::size_t comma = line.find(',', start);
            fields.push_back(Trim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (fields.size() != 3) refuse("it needs regime,rate,code");
        EbooksCode code;
        code.regime = fields[0];
        if (code.regime != "normal" && code.regime != "reduced" && code.regime != kAnyRegime)
            refuse("the regime is normal, reduced or any");
        // The whole field, read as a rate cell is read: nothing may follow the number.
        std::istringstream rate(fields[1]);
        rate.imbue(std::locale::classic());
        // Reading "24" runs to the end and sets eof, while "24%" stops at the sign and is refused.
        if (!(rate >> code.rate) || !rate.eof() || code.rate < 0 || code.rate > 100)
            refuse("the rate is a percentage from 0 to 100, with a point");
        if (fields[2].empty()) refuse("the code is missing");
        code.code = fields[2];
        for (const EbooksCode& earlier : codes)
            if (earlier.regime == code.regime && SameRate(earlier.rate, code.rate))
                refuse("the rate has a code under this regime already");
        codes.push_back(std::move(code));
    }
    return codes;
}

EbooksCodes LoadEbooksCodes(const std::string& path) {
    const std::optional<std::string> text = ReadFileText(path);
    if (!text) throw std::runtime_error(CannotBeRead("the e-books codes", path));
    try {
        return ParseEbooksCodes(*text);
    } catch (const std::exception& why) {
        throw std::runtime_error(path + ": " + why.what());
    }
}

std::optional<std::string> CodeFor(const EbooksCodes& codes, const std::string& regime, double rate) {
    const auto find = [&](const std::string& wanted) -> std::optional<std::string> {
        for (const EbooksCode& code : codes)
            if (code.regime == wanted && SameRate(code.rate, rate)) return code.code;
        return std::nullopt;
    };
    if (!regime.empty()) {
        // A known regime never borrows another one's code: its own row, then the "any" row, then
        // nothing.
        if (auto own = find(regime)) return own;
        return find(kAnyRegime);
    }
    if (auto any = find(kAnyRegime)) return any;
    // The set folds equal codes. Two regimes that give 13 the same code yield that code; two
    // different codes yield none, as nothing tells which applies.
    std::set<std::string> found;
    for (const EbooksCode& code : codes)
        if (SameRate(code.rate, rate)) found.insert(code.code);
    if (found.size() == 1) return *found.begin();
    return std::nullopt;
}

}  // namespace qor::qorvat::safety
