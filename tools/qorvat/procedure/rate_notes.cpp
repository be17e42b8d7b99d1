/*
 * Explains rate updates that ran without error but changed no row. RateRowOf recognises such an
 * update by its exact text and takes the two category codes out of it; NotesOnUntouchedRates then
 * reads that rate row through the session and words a note under the statement's index. The rows
 * are read as they stand at the time of the call, so it belongs after the statements have run.
 */
#include "procedure/rate_notes.h"

#include <charconv>
#include <string_view>

#include "standin/standin_data_set.h"

namespace qor::qorvat {
namespace {

// The whole number at text's start, and text moved past it.
std::optional<int> TakeNumber(std::string_view& text) {
    // std::from_chars skips no blanks and accepts a minus sign. Without digits, or with a number
    // too large for int, the result is none and the text stays where it was.
    int value = 0;
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failed != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool TakeWords(std::string_view& text, std::string_view words) {
    if (text.substr(0, words.size()) != words) return false;
    text.remove_prefix(words.size());
    return true;
}

}  // namespace

// The match is exact in case and spacing, and nothing may follow the second number. "Update InvVat
// set VATVal=? where TaxCat=3 and VatCtgr=1" gives tax category 3 and VAT category 1. If the
// wording of the transfer's update changes, this has to change with it, or the notes silently
// stop.
std::optional<RateRow> RateRowOf(const std::string& sql) {
    std::string_view text = sql;
    if (!TakeWords(text, "Update InvVat set VATVal=? where TaxCat=")) return std::nullopt;
    const std::optional<int> tax = TakeNumber(text);
    if (!tax || !TakeWords(text, " and VatCtgr=")) return std::nullopt;
    const std::optional<int> vat = TakeNumber(text);
    if (!vat || !text.empty()) return std::nullopt;
    return RateRow{*tax, *vat};
}

std::map<std::size_t, std::string> NotesOnUntouchedRates(const std::vector<StatementEntry>& statements,
                                                        standin::StandinSession& session) {
    std::map<std::size_t, std::string> notes;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const StatementEntry& s = statements[i];
        const std::optional<RateRow> row = RateRowOf(s.sql);
        // A statement with an error status is passed over, as its zero rows already have a reason.
        if (!row || !s.rate || s.rows != 0 || s.status != 0) continue;
        try {
            const auto rows = session
                                  .Query("select VATVal from InvVat where TaxCat = " + std::to_string(row->taxCategory) +
                                         " and VATCtgr = " + std::to_string(row->vatCategory))
                                  ->rows();
            if (rows.empty())
                notes[i] = "0 rows: there is no rate row of VAT category " + std::to_string(row->vatCategory) +
                           " in tax category " + std::to_string(row->taxCategory) + ", so no rate was written";
            else if (!rows[0].empty() && rows[0][0].isNumber() && rows[0][0].asDouble() == *s.rate)
                notes[i] = "0 rows: the rate was already " + FormatNumber(*s.rate) + ", so nothing changed";
            else
                notes[i] = "0 rows: the rate row is there with another rate; it was not changed";
        } catch (const std::exception&) {
            // The note is a courtesy: a read that fails leaves the statement as it was reported.
        }
    }
    return notes;
}

}  // namespace qor::qorvat
