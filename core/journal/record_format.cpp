/*
 * Turns a RunRecord into one line of JSON ended by CRLF. FormatRecord builds the nested parts
 * first, through Inputs, Statements and small Json builders, and then joins them into the outer
 * object. Json adds names, commas and brackets but takes values as finished JSON text, so strings
 * pass through JsonString on the way in, or through Outside where passwords must be hidden first.
 * JsonString in turn relies on Utf8Length to keep the output valid UTF-8 whatever bytes come in.
 */
#include "journal/record_format.h"

#include "journal/password_scrub.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <iomanip>
#include <locale>
#include <sstream>

namespace qor::journal {
namespace {

// The length of a valid UTF-8 sequence at text[at], or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the lead byte unchecked, so the caller must pass an at that is inside the text.
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong two-byte forms, and F5 upwards would pass 10FFFF, so
    // they are refused as lead bytes. That is why the overlong test below has no case for length
    // 2.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else return 0;
    // A sequence cut off by the end of the text is invalid, and this test keeps the loop below
    // within bounds.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // E2 82 AC decodes to 20AC and passes with length 3. E0 80 AF decodes to 2F, which is below
    // 800 and so overlong, and ED A0 80 decodes to D800, a surrogate; both give 0.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

std::string Number(double value) {
    // JSON has no way to write a NaN or an infinity.
    if (!std::isfinite(value)) return "null";
    std::ostringstream out;
    // Without the classic locale, a global locale could bring in a decimal comma or digit grouping
    // and break the JSON.
    out.imbue(std::locale::classic());
    // Fifteen significant digits write 0.1 as 0.1, where seventeen would show its binary rounding;
    // 24.0 comes out as 24.
    out << std::setprecision(15) << value;
    return out.str();
}

// Zero is a value and is written as 0; null stands for an absent one.
template <class T>
std::string OrNull(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "null";
}

// A text that came from outside the run's statements (a driver's error, a
// message, the target), scrubbed here and only here, before it is escaped:
// scrubbing an escaped string could cut it inside an escape.
std::string Outside(const std::string& text) { return JsonString(ScrubPasswords(text)); }

std::string OutsideOrNull(const std::string& text) { return text.empty() ? "null" : Outside(text); }

// Writes "name":value pairs and array items with the commas between them.
class Json {
public:
    // rawValue goes in unquoted and unchecked, so it must already be valid JSON. The name is
    // escaped here.
    Json& field(const char* name, const std::string& rawValue) {
        separate();
        out_ += JsonString(name);
        out_ += ':';
        out_ += rawValue;
        return *this;
    }
    Json& item(const std::string& rawValue) {
        separate();
        out_ += rawValue;
        return *this;
    }
    // Neither closing call checks how the entries were added: field belongs with object and item
    // with array. With no entries they give {} and [].
    std::string object() const { return "{" + out_ + "}"; }
    std::string array() const { return "[" + out_ + "]"; }

private:
    void separate() {
        if (!out_.empty()) out_ += ',';
    }
    std::string out_;
};

std::string Inputs(const RunRecord& r) {
    Json categories;
    for (const CategoryInput& c : r.categories)
        categories.item(Json()
                            .field("role", JsonString(c.role))
                            .field("code", std::to_string(c.code))
                            .field("text", OutsideOrNull(c.text))
                            .object());
    Json rates;
    for (const RegimeRates& regime : r.rates) {
        Json values;
        for (const double rate : regime.rates) values.item(Number(rate));
        rates.field(regime.regime.c_str(), values.array());
    }
    // The keys are recorded as they were sent, like the statements: a later
    // check reads them back from here.
    Json inputs;
    // Keys that are present but empty are written as "", unlike absent ones, which are null;
    // OutsideOrNull would merge the two.
    inputs
        .field("categories", categories.array())
        .field("rates", rates.object())
        .field("keys", r.keys ? JsonString(*r.keys) : "null")
        .field("keyStatement", r.keyStatement ? JsonString(*r.keyStatement) : "null")
        .field("undoes", r.undoes ? Json()
                                        .field("run", std::to_string(r.undoes->run))
                                        .field("time", Outside(r.undoes->time))
                                        .field("procedure", Outside(r.undoes->procedure))
                                        .object()
                                  : "null");
    // A run without a snapshot has no such field at all, whereas a missing undoes is written as
    // null.
    if (r.snapshot)
        inputs.field("snapshot", Json()
                                     .field("sha256", JsonString(r.snapshot->sha256))
                                     .field("serverTime", JsonString(r.snapshot->serverTime))
                                     .field("file", Outside(r.snapshot->file))
                                     .object());
    return inputs.object();
}

std::string Statements(const RunRecord& r) {
    Json statements;
    // Each statement exactly as it was sent, to be laid beside the server's own log.
    for (const StatementRecord& s : r.statements) {
        Json statement;
        statement.field("sql", JsonString(s.sql)).field("rate", s.rate ? Number(*s.rate) : "null");
        // The keys field is left out when the statement carries none, so a reader must not expect
        // it in each entry.
        if (!s.keys.empty()) {
            Json keys;
            for (const std::string& key : s.keys) keys.item(JsonString(key));
            statement.field("keys", keys.array());
        }
        statements.item(statement.field("status", OrNull(s.status))
                            .field("ms", std::to_string(s.elapsedMs))
                            .field("rows", OrNull(s.rows))
                            .field("error", OutsideOrNull(s.error))
                            .object());
    }
    return statements.array();
}

}  // namespace

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Committed: return "committed";
        case Outcome::RolledBack: return "rolled back";
        case Outcome::Refused: return "refused";
        case Outcome::Interrupted: return "interrupted";
        case Outcome::Failed: return "failed";
        case Outcome::Planned: return "planned";
        case Outcome::Begun: return "begun";
        case Outcome::Taken: return "taken";
    }
    // Reached only by a value outside the enumeration, since each named outcome returns above.
    return "interrupted";
}

std::string NewRunId() {
    // The clock is mixed in for a platform whose random device repeats
    // itself from one process to the next.
    std::random_device device;
    // The system clock's count is shifted so that the cast to unsigned takes in its slower bits,
    // beside the fast-moving low bits of the first clock.
    std::seed_seq seed{device(), device(), device(), device(),
                       static_cast<unsigned>(std::chrono::high_resolution_clock::now().time_since_epoch().count()),
                       static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count() >> 20)};
    std::mt19937_64 digits(seed);
    // Two 64-bit draws at 16 zero-padded hex digits each make 32 characters, plus the terminator.
    // Which draw is evaluated first is unspecified, and does not matter for a random id.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(digits()),
                  static_cast<unsigned long long>(digits()));
    return text;
}

// Returns the text with its surrounding quotes. Each step escapes one byte, copies one whole UTF-8
// character or replaces one invalid byte, and moves at past what it handled.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        switch (c) {
            case '"': out += "\\\""; ++at; continue;
            case '\\': out += "\\\\"; ++at; continue;
            case '\n': out += "\\n"; ++at; continue;
            case '\r': out += "\\r"; ++at; continue;
            case '\t': out += "\\t"; ++at; continue;
            case '\b': out += "\\b"; ++at; continue;
            case '\f': out += "\\f"; ++at; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            ++at;
            continue;
        }
        const std::size_t length = Utf8Length(text, at);
        if (length == 0) {
            // These bytes are U+FFFD, the replacement character. Stepping on by a single byte
            // keeps what follows a broken lead: E2 41 becomes U+FFFD and then A.
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        out.append(text, at, length);
        at += length;
    }
    out += '"';
    return out;
}

std::string FormatRecord(const RunRecord& r) {
    Json messages;
    // An empty list still gives [], so missed, passedOver and divertedFrom appear in each record,
    // and messages in each one that has an outcome.
    for (const std::string& m : r.messages) messages.item(Outside(m));
    Json missed;
    for (const std::string& m : r.missed) missed.item(JsonString(m));
    Json passedOver;
    for (const std::string& p : r.passedOver) passedOver.item(Outside(p));
    Json divertedFrom;
    for (const DivertedFrom& d : r.divertedFrom)
        divertedFrom.item(Json()
                              .field("place", Outside(d.place))
                              .field("why", JsonString(PlaceFailureName(d.why)))
                              .field("detail", OutsideOrNull(d.detail))
                              .object());
    Json record;
    record.field("time", JsonString(r.time));
    // An empty id is left out, as are an empty database and server below, while an empty target is
    // written as null.
    if (!r.id.empty()) record.field("id", JsonString(r.id));
    record.field("user", Outside(r.user))
        .field("computer", Outside(r.computer))
        .field("program", JsonString(r.program))
        .field("version", JsonString(r.version))
        .field("sessionLevel", OrNull(r.sessionLevel))
        .field("procedure", JsonString(r.procedure))
        .field("target", OutsideOrNull(r.target));
    if (!r.database.empty()) record.field("database", Outside(r.database));
    if (!r.server.empty()) record.field("server", Outside(r.server));
    record.field("inputs", Inputs(r)).field("statements", Statements(r));
    // A begun record has no outcome yet, and says so by going without the
    // outcome's fields: a reader that knows no begun record then passes the
    // line over as no record, rather than count it as a run of its own.
    if (r.outcome == Outcome::Begun)
        record.field("begun", "true");
    else
        record.field("outcome", JsonString(OutcomeName(r.outcome)))
            .field("status", OrNull(r.status))
            .field("detail", OutsideOrNull(r.detail))
            .field("messages", messages.array());
    std::string line = record.field("missed", missed.array())
                           .field("passedOver", passedOver.array())
                           .field("divertedFrom", divertedFrom.array())
                           .object();
    // Line breaks inside values were escaped by JsonString, so this is the one real line end and a
    // record stays on a single line.
    line += "\r\n";
    return line;
}

}  // namespace qor::journal
