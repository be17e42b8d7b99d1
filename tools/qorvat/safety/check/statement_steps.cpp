/*
 * Sorts a statement by plain searches of its text, with no SQL parser. StepOf lower-cases a copy,
 * so keywords and columns match in any case, while the table name is read from the text as given.
 * The small readers above it return nothing when a number does not fit, and StepOf sets the kind
 * only once every number the step needs is there, so a half-matching statement comes back as
 * Other.
 */
#include "safety/check/statement_steps.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "procedure/statement_log.h"

namespace qor::qorvat::safety {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

std::size_t SkipBlanks(const std::string& text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
    return at;
}

// The whole number at text[at], blanks before it passed over.
std::optional<int32_t> NumberAt(const std::string& text, std::size_t at) {
    at = SkipBlanks(text, at);
    int32_t value = 0;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // A number must end where a name could not go on: "3)" gives 3, while "3a" and "3.5" give
    // nothing, as does a number too large for int32_t.
    if (error != std::errc() || end == first || (end != last && IsNameCharacter(*end))) return std::nullopt;
    return value;
}

// The number compared with a column of the given names (with or without a
// table's prefix) at or after text[at]: "tbl.TaxCat=3", "vatctgr = 3".
std::optional<int32_t> ComparedWith(const std::string& text, std::size_t at, std::initializer_list<const char*> columns) {
    for (std::size_t i = at; i < text.size(); ++i) {
        // A name may begin after a dot but not inside another name: "tbl.taxcat" is found at
        // "taxcat", "oldtaxcat" is not.
        if (i > 0 && IsNameCharacter(text[i - 1]) && text[i - 1] != '.') continue;
        for (const char* column : columns) {
            const std::string name = column;
            if (text.compare(i, name.size(), name) != 0) continue;
            std::size_t next = i + name.size();
            if (next < text.size() && IsNameCharacter(text[next])) continue;
            next = SkipBlanks(text, next);
            // The first listed column followed by "=" decides: if no whole number comes after it,
            // the search ends there with nothing. A column followed by something else is passed
            // over.
            if (next < text.size() && text[next] == '=') return NumberAt(text, next + 1);
        }
    }
    return std::nullopt;
}

constexpr std::initializer_list<const char*> kCategoryColumns{"taxcat", "taxcategory", "vatctgr"};

}  // namespace

bool SameTable(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

StatementStep StepOf(const std::string& sql) {
    StatementStep step;
    step.table = TableOf(sql);
    const std::string text = Lower(sql);
    const std::size_t start = SkipBlanks(text, 0);
    const std::size_t where = text.find(" where ");
    if (where == std::string::npos) return step;
    if (text.compare(start, 7, "insert ") == 0) {
        // insert into T(...) select A, B, TO, C from T where C=FROM: the
        // one whole number among the columns it selects is the category written.
        const std::size_t select = text.find("select ");
        const std::size_t from = text.rfind(" from ", where);
        if (select == std::string::npos || from == std::string::npos || from < select) return step;
        std::optional<int32_t> to;
        // "select A, 5, C from T where TaxCat=3" is read item by item: A and C are no numbers, 5
        // becomes the target and 3 the source. A second whole number leaves the target in doubt,
        // so the step stays Other.
        for (std::size_t item = select + 7; item < from;) {
            const std::size_t comma = std::min(text.find(',', item), from);
            if (const std::optional<int32_t> number = NumberAt(text.substr(0, comma), item)) {
                if (to) return step;
                to = number;
            }
            item = comma + 1;
        }
        const std::optional<int32_t> read = ComparedWith(text, where, kCategoryColumns);
        if (!to || !read) return step;
        step.kind = StepKind::Copy;
        step.to = *to;
        step.from = *read;
        return step;
    }
    if (text.compare(start, 7, "update ") != 0) return step;
    const std::size_t set = text.find(" set ");
    if (set == std::string::npos || set > where) return step;
    const std::size_t equals = text.find('=', set);
    if (equals == std::string::npos || equals > where) return step;
    const std::optional<int32_t> read = ComparedWith(text, where, kCategoryColumns);
    if (!read) return step;
    // Set before the kind is known, so a step of kind Other can still carry a source category.
    step.from = *read;
    if (text[SkipBlanks(text, equals + 1)] == '?') {
        // update InvVat set VATVal=? where TaxCat=F and VatCtgr=V
        std::string column = text.substr(set + 5, equals - set - 5);
        while (!column.empty() && column.back() == ' ') column.pop_back();
        // Only the end of the name is compared, so a table's prefix may stand before the column.
        if (column.size() < 6 || column.compare(column.size() - 6, 6, "vatval") != 0) return step;
        const std::optional<int32_t> vat = ComparedWith(text, where, {"vatctgr"});
        if (!vat) return step;
        step.kind = StepKind::Rate;
        step.vatCategory = *vat;
        return step;
    }
    // "update Client set TaxCat=5 where TaxCat=3" gives a Move from 3 to 5.
    const std::optional<int32_t> to = NumberAt(text, equals + 1);
    if (!to) return step;
    step.kind = StepKind::Move;
    step.to = *to;
    return step;
}

}  // namespace qor::qorvat::safety
