/*
 * Reduces a column default, given as catalogue text, to a literal value and decides whether a
 * copied row's cell holds it. LiteralDefault strips blanks and parentheses, then tries NULL, a
 * number and a quoted text; DefaultFormOf picks the comparison from the SQL type and HoldsDefault
 * applies it. The functions share no state. The last two write and recognise the entries for
 * columns that are not compared.
 */
#include "safety/snapshot/copy_default.h"

#include <cctype>

#include "safety/snapshot/decimal_text.h"

namespace qor::qorvat::safety {
namespace {

// Oracle keeps a default as it was typed, line breaks and all.
std::string Trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t lead = 0;
    while (lead < text.size() && blank(text[lead])) ++lead;
    return text.erase(0, lead);
}

// The text must not be empty, since its first character is read unchecked; LiteralDefault returns
// before this for an empty one. -.5 and 5. pass, 1e3 and a lone point do not.
bool IsNumber(const std::string& text) {
    std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    std::size_t digits = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++digits;
    }
    return digits > 0 && at == text.size();
}

// 'it''s' -> it's; none when the quotes do not close at the end.
std::optional<std::string> Unquoted(const std::string& text) {
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return std::nullopt;
    std::string value;
    for (std::size_t at = 1; at + 1 < text.size(); ++at) {
        if (text[at] == '\'') {
            // A quote inside needs a second one that is not the closing quote, so 'a'' and 'a'+'b'
            // give none.
            if (at + 2 >= text.size() || text[at + 1] != '\'') return std::nullopt;
            ++at;
        }
        value += text[at];
    }
    return value;
}

bool SameLetters(const std::string& text, const char* word) {
    const std::string w(word);
    if (text.size() != w.size()) return false;
    for (std::size_t i = 0; i < w.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != w[i]) return false;
    return true;
}

}  // namespace

std::optional<Cell> LiteralDefault(const std::string& definition) {
    // Each pass of the loop cuts one outer pair, so ((0)) gives 0. The pairs are not matched:
    // (1)+(2) becomes 1)+(2, which no test below accepts.
    std::string text = Trimmed(definition);
    while (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = Trimmed(text.substr(1, text.size() - 2));
    if (text.empty()) return std::nullopt;
    // The result is present but holds an empty cell: the default is NULL, whereas the none at the
    // end means no literal.
    if (SameLetters(text, "NULL")) return Cell();
    if (IsNumber(text)) return Cell(text);
    if ((text[0] == 'N' || text[0] == 'n') && text.size() > 1 && text[1] == '\'') text.erase(0, 1);
    if (const std::optional<std::string> quoted = Unquoted(text)) return Cell(*quoted);
    return std::nullopt;
}

DefaultForm DefaultFormOf(const ColumnType& column) {
    switch (column.sqlType) {
        case 2: case 3: case 4: case 5: case 6: case 7: case 8: case -5: case -6:  // NUMERIC .. DOUBLE, BIGINT, TINYINT
            return DefaultForm::Number;
        case 12: case -1: case -9: case -10:  // VARCHAR, LONGVARCHAR, WVARCHAR, WLONGVARCHAR
            return DefaultForm::Text;
        case 1: case -8:  // CHAR, WCHAR
            return DefaultForm::FixedText;
        default: return DefaultForm::None;
    }
}

bool HoldsDefault(DefaultForm form, const Cell& literal, const Cell& found) {
    // NULL matches only NULL, whatever the form, even None.
    if (!literal || !found) return !literal && !found;
    switch (form) {
        case DefaultForm::Number: {
            const std::optional<std::string> a = CanonicalDecimal(*literal);
            const std::optional<std::string> b = CanonicalDecimal(*found);
            return a && b ? *a == *b : *literal == *found;
        }
        case DefaultForm::FixedText: {
            // For blanks alone find_last_not_of gives npos, npos + 1 wraps to 0 and the whole text
            // is erased.
            const auto padless = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
            return padless(*literal) == padless(*found);
        }
        case DefaultForm::Text: return *literal == *found;
        case DefaultForm::None: return false;
    }
    return false;
}

std::vector<std::string> CopiedColumns(const std::string& table) {
    if (SameColumnName(table, "InvVat")) return {kRateCopyColumns.begin(), kRateCopyColumns.end()};
    if (SameColumnName(table, "APMdlAcs")) return {kPostingCopyColumns.begin(), kPostingCopyColumns.end()};
    return {};
}

std::string NotCoveredOnCopies(const std::string& column, const std::string& why) {
    return column + " (not covered on the copies: " + why + ")";
}

bool LeftOutByChoice(const std::string& notCoveredEntry) {
    // Must stay letter for letter what NotCoveredOnCopies appends for this reason.
    const std::string ending = std::string(" (not covered on the copies: ") + kLeftOutOnCopies + ")";
    return notCoveredEntry.size() > ending.size() &&
           notCoveredEntry.compare(notCoveredEntry.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace qor::qorvat::safety
