/*
 * Turns the JSON records of a run journal into typed claims and picks the one record that a check
 * is about. ReadJournalRuns gathers the records, SelectRun chooses one by its number or by its
 * time against the snapshot's, and ClaimOf reads a record into a RunClaim. ClaimOf fills the
 * categories and statements first, because the part for each kind of run looks its codes up by
 * role and judges from the statements whether the run did anything. A record of the wrong shape
 * ends in ClaimError, a choice that cannot be made in UsageError.
 */
#include "safety/check/run_claim.h"

#include <algorithm>
#include <map>
#include <cctype>
#include <climits>
#include <cmath>

#include "base/invocation.h"
#include "run_journal/journal_table.h"
#include "safety/check/statement_steps.h"

namespace qor::qorvat::safety {
namespace {

const JsonValue& Require(const JsonValue& object, const std::string& name) {
    const JsonValue* value = object.find(name);
    if (!value) throw ClaimError("the record has no \"" + name + "\"");
    return *value;
}

// A missing member and one of another type give the same fallback, so the result of find can be
// passed straight in, null or not.
std::string TextOr(const JsonValue* value, const std::string& none = "") {
    if (!value || !value->isText()) return none;
    return value->text();
}

std::optional<double> NumberOf(const JsonValue* value) {
    if (!value || !value->isNumber()) return std::nullopt;
    return value->number();
}

// A number of the record as a whole number within bounds; none otherwise (a
// hand-edited record may hold anything, and a cast out of range is undefined).
std::optional<int64_t> WholeOf(std::optional<double> number, int64_t least, int64_t most) {
    // The finite test comes before floor and the bounds before the cast: 3.0 gives 3, while 3.5,
    // NaN and infinity give none. The bounds are compared as doubles, so a limit that a double
    // cannot hold is rounded before the comparison.
    if (!number || !std::isfinite(*number) || *number != std::floor(*number) || *number < static_cast<double>(least) ||
        *number > static_cast<double>(most))
        return std::nullopt;
    return static_cast<int64_t>(*number);
}

const JsonValue::Array& ListOf(const JsonValue& value, const std::string& what) {
    if (!value.isArray())
        throw ClaimError("the record's " + what + " is not a list");
    return value.array();
}

std::string Lower(std::string text) {
    // tolower takes a byte as unsigned char; a negative char, such as a byte of Greek text where
    // char is signed, would be undefined behaviour.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// When a role is listed twice, its first entry counts.
std::optional<int32_t> RoleCode(const std::vector<ClaimedCategory>& categories, const std::string& role) {
    for (const ClaimedCategory& c : categories)
        if (c.role == role) return c.code;
    return std::nullopt;
}

int32_t RequireRole(const std::vector<ClaimedCategory>& categories, const std::string& role) {
    const std::optional<int32_t> code = RoleCode(categories, role);
    if (!code) throw ClaimError("the record names no \"" + role + "\" category");
    return *code;
}

bool IsInsertIntoRates(const std::string& sql) {
    const std::string text = Lower(sql);
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || text.compare(start, 11, "insert into") != 0) return false;
    std::size_t table = text.find_first_not_of(' ', start + 11);
    // The character after the name must not be a letter or digit: "insert into invvat (" is a copy
    // of the rates, "insert into invvat2" is not.
    return table != std::string::npos && text.compare(table, 6, "invvat") == 0 &&
           (table + 6 == text.size() || !std::isalnum(static_cast<unsigned char>(text[table + 6])));
}

// The category codes a copy of the rates names: the one it writes (the
// literal before " from") and the one it reads (after the last '='). The
// record's statements say which regimes ran; their numbers say which is which.
std::optional<std::pair<int32_t, int32_t>> CopyCodes(const std::string& sql) {
    // The pair holds the code read first and the code written second: "... select rate, 7 from
    // invvat where cat = 3" gives {3, 7}.
    const std::string text = Lower(sql);
    const std::size_t from = text.find(" from ");
    const std::size_t equals = text.rfind('=');
    if (from == std::string::npos || equals == std::string::npos || equals < from) return std::nullopt;
    std::size_t end = from;
    while (end > 0 && text[end - 1] == ' ') --end;
    std::size_t begin = end;
    while (begin > 0 && (std::isdigit(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '-')) --begin;
    std::size_t readBegin = equals + 1;
    while (readBegin < text.size() && text[readBegin] == ' ') ++readBegin;
    std::size_t readEnd = readBegin;
    while (readEnd < text.size() && (std::isdigit(static_cast<unsigned char>(text[readEnd])) || text[readEnd] == '-'))
        ++readEnd;
    // A parameter mark in either place leaves an empty range, and the statement then has no codes
    // to give.
    if (begin == end || readBegin == readEnd) return std::nullopt;
    try {
        // stol throws on a lone "-" and on a number too large for long; both come out as no codes.
        return std::pair{static_cast<int32_t>(std::stol(text.substr(readBegin, readEnd - readBegin))),
                         static_cast<int32_t>(std::stol(text.substr(begin, end - begin)))};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Needs the categories and statements of the claim already filled. It builds both regimes from the
// inputs, then marks as run those whose copy of the rates is among the statements.
void FillTransfer(const JsonValue& inputs, RunClaim& claim) {
    const JsonValue* rates = inputs.find("rates");
    for (const char* name : {"normal", "reduced"}) {
        ClaimedRegime regime;
        regime.name = name;
        // The roles are composed from the regime's name, as in "normalInUse" and
        // "normalOldRatesTo". Both regimes must have theirs, even when only one of them ran.
        regime.inUse = RequireRole(claim.categories, regime.name + "InUse");
        regime.oldRatesTo = RequireRole(claim.categories, regime.name + "OldRatesTo");
        if (const JsonValue* list = rates ? rates->find(name) : nullptr) {
            const auto& values = ListOf(*list, std::string("rates of the ") + name + " regime");
            // A short list leaves the remaining rates at 0, entries past the third are ignored,
            // and one that is no number counts as 0.
            for (std::size_t i = 0; i < values.size() && i < regime.rates.size(); ++i)
                regime.rates[i] = NumberOf(&values[i]).value_or(0.0);
        }
        claim.regimes.push_back(regime);
    }
    // Each copy of the rates begins one regime's statements, normal first.
    std::size_t next = 0;
    // next only moves forward, so the copies must come in the order of the regimes. With a copy
    // for reduced alone, normal is stepped over with ran still false; a normal copy after a
    // reduced one, or a copy whose codes cannot be read, runs past the end and throws.
    for (const ClaimedStatement& statement : claim.statements) {
        if (!IsInsertIntoRates(statement.sql)) continue;
        const auto codes = CopyCodes(statement.sql);
        while (next < claim.regimes.size() &&
               !(codes && codes->first == claim.regimes[next].inUse && codes->second == claim.regimes[next].oldRatesTo))
            ++next;
        if (next == claim.regimes.size())
            throw ClaimError("the record's copy of the rates \"" + statement.sql +
                             "\" fits none of the regimes its inputs name");
        claim.regimes[next++].ran = true;
    }
    claim.ran = std::any_of(claim.regimes.begin(), claim.regimes.end(), [](const ClaimedRegime& r) { return r.ran; });
}

// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, so the year starts in March and a
    // leap day comes last in it. 1970-01-01 becomes year 1969, with era 4, yoe 369, doy 306 and
    // doe 135080: 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

// The names are compared exactly, case included; a plan or an undo equals none of them and gets
// none.
std::optional<RunKind> KindOfProcedure(const std::string& procedure) {
    if (procedure == "ERPDoActions" || procedure == "run switch") return RunKind::Switch;
    if (procedure == "NewVATApply" || procedure == "run transfer") return RunKind::Transfer;
    if (procedure == "UpdateVATCateg" || procedure == "run items") return RunKind::Items;
    return std::nullopt;
}

bool IsUndoProcedure(const std::string& procedure) { return Lower(procedure).find("undo") != std::string::npos; }

RunClaim ClaimOf(const JsonValue& record, int number) {
    if (!record.isObject())
        throw ClaimError("the record is not a JSON object");
    RunClaim claim;
    claim.number = number;
    claim.time = TextOr(record.find("time"));
    claim.user = TextOr(record.find("user"), "?");
    claim.computer = TextOr(record.find("computer"), "?");
    claim.program = TextOr(record.find("program"));
    claim.version = TextOr(record.find("version"));
    claim.procedure = TextOr(record.find("procedure"));
    claim.outcome = TextOr(record.find("outcome"));
    const std::optional<RunKind> kind = KindOfProcedure(claim.procedure);
    if (!kind) throw ClaimError("the procedure \"" + claim.procedure + "\" is not a run that the check knows");
    claim.kind = *kind;

    const JsonValue& inputs = Require(record, "inputs");
    // Absent categories pass here and surface below, since every kind requires at least one role.
    if (const JsonValue* categories = inputs.find("categories"))
        for (const JsonValue& c : ListOf(*categories, "categories")) {
            ClaimedCategory category;
            category.role = TextOr(c.find("role"));
            const std::optional<int64_t> code = WholeOf(NumberOf(c.find("code")), INT32_MIN, INT32_MAX);
            if (!code) throw ClaimError("the category \"" + category.role + "\" has no code");
            category.code = static_cast<int32_t>(*code);
            category.text = TextOr(c.find("text"));
            claim.categories.push_back(std::move(category));
        }
    for (const JsonValue& s : ListOf(Require(record, "statements"), "statements")) {
        ClaimedStatement statement;
        statement.sql = TextOr(s.find("sql"));
        statement.rate = NumberOf(s.find("rate"));
        // INT64_MAX / 2 becomes 2^62 as a double, which int64_t holds; INT64_MAX would become 2^63
        // and let an overflowing cast through.
        statement.rows = WholeOf(NumberOf(s.find("rows")), 0, INT64_MAX / 2);
        statement.status = WholeOf(NumberOf(s.find("status")), INT32_MIN, INT32_MAX);
        if (const JsonValue* keys = s.find("keys"))
            for (const JsonValue& key : ListOf(*keys, "keys of a statement")) {
                if (!key.isText()) throw ClaimError("a key of a statement is no text");
                statement.keys.push_back(TextOr(&key));
            }
        claim.statements.push_back(std::move(statement));
    }

    switch (claim.kind) {
        case RunKind::Switch:
            claim.newCat = RequireRole(claim.categories, "newRates");
            claim.oldCat = RequireRole(claim.categories, "inUse");
            claim.toOldCat = RequireRole(claim.categories, "oldRatesTo");
            // The restore dialog hands the category in use's code to the new rates.
            claim.toNewCat = RoleCode(claim.categories, "newRatesTo").value_or(claim.oldCat);
            claim.ran = claim.newCat != claim.oldCat && !claim.statements.empty();
            break;
        case RunKind::Transfer: FillTransfer(inputs, claim); break;
        case RunKind::Items:
            claim.keys = TextOr(inputs.find("keys"));
            if (claim.keys.empty()) throw ClaimError("the record of the item change has no keys");
            claim.currentCategory = RoleCode(claim.categories, "current");
            claim.newCategory = RequireRole(claim.categories, "new");
            claim.ran = !claim.statements.empty();
            // The rows the change took are those its statement names: the
            // category it required of them is in its text, whatever the
            // inputs say (the check sets the two side by side).
            for (const ClaimedStatement& statement : claim.statements)
                if (const StatementStep step = StepOf(statement.sql);
                    step.kind == StepKind::Move && SameTable(step.table, "material")) {
                    // Only the first such statement is read; its category replaces the one from
                    // the inputs.
                    claim.currentCategory = step.from;
                    // An empty key list is kept as known only when the statement took 0 rows;
                    // otherwise itemKeys stays none, which says that the keys are unknown, not
                    // that there were none. A missing row count does not equal 0.
                    if (!statement.keys.empty() || statement.rows == int64_t{0}) claim.itemKeys = statement.keys;
                    break;
                }
            break;
    }
    return claim;
}

std::vector<JournalRun> ReadJournalRuns(std::istream& journal, std::ostream& err) {
    std::vector<JournalRun> runs;
    // Holds positions instead of pointers, since push_back may move the runs.
    std::map<int, std::size_t> at;
    ForEachRecord(journal, err, [&](int number, JsonValue record) {
        // A run's outcome takes the place of its begun record, which came
        // before the commit, among the runs around it.
        if (const auto earlier = number > 0 ? at.find(number) : at.end(); earlier != at.end()) {
            // Only the record is replaced. Records numbered 1, 2, 0, 1 become three entries in the
            // order 1, 2, 0, the first with the later record.
            runs[earlier->second].record = std::move(record);
            return true;
        }
        // Records numbered 0 are not indexed, so each snapshot's record stays an entry of its own.
        if (number > 0) at.emplace(number, runs.size());
        runs.push_back({number, std::move(record)});
        return true;
    });
    return runs;
}

std::optional<double> UtcSeconds(const std::string& iso) {
    // YYYY-MM-DDTHH:MM:SS[.fff][Z|+hh:mm|-hh:mm]
    const auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
        if (at + count > iso.size()) return std::nullopt;
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(iso[i]))) return std::nullopt;
            value = value * 10 + (iso[i] - '0');
        }
        return value;
    };
    if (iso.size() < 19 || iso[4] != '-' || iso[7] != '-' || (iso[10] != 'T' && iso[10] != ' ') || iso[13] != ':' ||
        iso[16] != ':')
        return std::nullopt;
    const auto y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2), h = digits(11, 2), mi = digits(14, 2),
               s = digits(17, 2);
    if (!y || !mo || !d || !h || !mi || !s || *mo < 1 || *mo > 12 || *d < 1 || *d > 31) return std::nullopt;
    double seconds = static_cast<double>(DaysFromCivil(*y, static_cast<unsigned>(*mo), static_cast<unsigned>(*d))) * 86400.0 +
                     *h * 3600.0 + *mi * 60.0 + *s;
    std::size_t at = 19;
    if (at < iso.size() && iso[at] == '.') {
        double scale = 0.1;
        // Each digit counts a tenth of the one before: ".120" adds 0.1, then 0.02, then 0.
        for (++at; at < iso.size() && std::isdigit(static_cast<unsigned char>(iso[at])); ++at, scale /= 10)
            seconds += (iso[at] - '0') * scale;
    }
    if (at == iso.size()) return seconds;  // no zone: taken as UTC
    if (iso[at] == 'Z' && at + 1 == iso.size()) return seconds;
    // The zone must be the last six characters, so "+0200" or trailing text is not read.
    if ((iso[at] == '+' || iso[at] == '-') && at + 6 == iso.size() && iso[at + 3] == ':') {
        const auto oh = digits(at + 1, 2), om = digits(at + 4, 2);
        if (!oh || !om) return std::nullopt;
        const double offset = *oh * 3600.0 + *om * 60.0;
        // A clock at +02:00 runs ahead of UTC, so its offset is taken off: 22:14:05+02:00 is
        // 20:14:05 UTC.
        return iso[at] == '+' ? seconds - offset : seconds + offset;
    }
    return std::nullopt;
}

bool RecordedBefore(const JournalRun& run, const std::string& snapshotTime) {
    const std::optional<double> since = UtcSeconds(snapshotTime);
    const std::optional<double> at = UtcSeconds(TextOr(run.record.find("time")));
    // An unreadable time on either side counts as before; equal times do not.
    return !since || !at || *at < *since;
}

// Returns a reference into runs, which must stay alive and unchanged while it is used.
const JournalRun& SelectRun(const std::vector<JournalRun>& runs, const std::string& snapshotTime,
                            std::optional<int> run) {
    const std::optional<double> since = UtcSeconds(snapshotTime);
    // The snapshot's time has to be readable even when a run is named, though only the search by
    // time compares with it.
    if (!since) throw UsageError("the snapshot's time \"" + snapshotTime + "\" cannot be read");
    const auto procedureOf = [](const JournalRun& r) { return TextOr(r.record.find("procedure")); };
    const auto outcomeOf = [](const JournalRun& r) { return TextOr(r.record.find("outcome")); };
    const auto timeOf = [](const JournalRun& r) { return UtcSeconds(TextOr(r.record.find("time"))); };
    const auto describe = [&](const JournalRun& r) {
        return "run " + std::to_string(r.number) + " (" + TextOr(r.record.find("time"), "?") + ", " + procedureOf(r) +
               ", " + outcomeOf(r) + ")";
    };
    if (run) {
        const auto found = std::find_if(runs.begin(), runs.end(), [&](const JournalRun& r) { return r.number == *run; });
        // A snapshot's record has the number 0, which no --run names.
        if (found == runs.end())
            throw UsageError("there is no run " + std::to_string(*run) + " in the journal; it holds " +
                             std::to_string(std::count_if(runs.begin(), runs.end(),
                                                          [](const JournalRun& r) { return r.number > 0; })));
        if (IsUndoProcedure(procedureOf(*found)) || !KindOfProcedure(procedureOf(*found)))
            throw UsageError(describe(*found) + " is not a run of the restore, the new rates or the item change");
        if (outcomeOf(*found) != "committed") throw UsageError(describe(*found) + " did not commit: there is nothing to check");
        // A run named by its number is taken even when its record is dated
        // before the snapshot: the add-in's machine and the server may keep
        // different clocks. The caller says so (RecordedBefore).
        return *found;
    }
    std::vector<const JournalRun*> candidates;
    for (const JournalRun& r : runs) {
        const std::string procedure = procedureOf(r);
        if (IsUndoProcedure(procedure) || !KindOfProcedure(procedure) || outcomeOf(r) != "committed") continue;
        const std::optional<double> at = timeOf(r);
        // A run at the very time of the snapshot counts as after it; one whose time cannot be read
        // is left out.
        if (at && *at >= *since) candidates.push_back(&r);
    }
    if (candidates.empty())
        throw UsageError("the journal holds no committed run recorded after the snapshot (" + snapshotTime + ")");
    // Nothing here picks among several runs, not even the latest; the message lists their numbers
    // for --run.
    if (candidates.size() > 1) {
        std::string list;
        for (const JournalRun* r : candidates) list += "\n  " + describe(*r);
        throw UsageError("the journal holds " + std::to_string(candidates.size()) +
                         " committed runs after the snapshot; name the one to check with --run N:" + list);
    }
    return *candidates.front();
}

}  // namespace qor::qorvat::safety
