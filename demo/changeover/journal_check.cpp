/*
 * Checks a journal of runs, one JSON record per line, against the runs expected and the runs the
 * database logged, and returns one text for each difference found. The lines are parsed, a record
 * that a run had begun is joined by id to that run's outcome, and the resulting runs are then
 * matched by position with the expected and the logged ones. The steps append to one shared list
 * and carry on where they can, so a bad line or record is reported beside the findings on the
 * others. An empty list means that all three accounts agree.
 */
#include "demo/changeover/journal_check.h"

#include <cstdio>
#include <optional>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "json/json_value.h"

namespace qor::tools {
namespace {

using qor::qorvat::JsonValue;

// Fifteen significant digits give back a decimal rate as it was entered: 5.5 becomes "5.5" and 21
// becomes "21", without the binary tail that 17 digits could show. The longest result, with sign
// and exponent, fits the 32 bytes.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool IsText(const JsonValue& v) { return std::holds_alternative<std::string>(v.data); }
bool IsNumber(const JsonValue& v) { return std::holds_alternative<double>(v.data); }
// Lets a field be compared whether it was recorded as text or as a number: 0 and "0" both give
// "0". Null, booleans, arrays and objects all come out as "null".
std::string TextOf(const JsonValue& v) { return IsText(v) ? v.text() : IsNumber(v) ? Number(v.number()) : "null"; }

// The prepared text with the bound rate in place of its one marker, as the server logs the execution.
std::string WithRate(const std::string& sql, double rate) {
    const auto marker = sql.find('?');
    // Only the first '?' is replaced, and a text without one comes back unchanged: "SET r = ?
    // WHERE k = 1" with 5.5 gives "SET r = 5.5 WHERE k = 1".
    return marker == std::string::npos ? sql : sql.substr(0, marker) + Number(rate) + sql.substr(marker + 1);
}

// Gives the records in file order. A file that cannot be opened or a line that does not parse adds
// a text to out; a bad line is left out and reading goes on.
std::vector<JsonValue> ReadRecords(const std::string& path, std::vector<std::string>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.push_back("no journal at " + path);
        return {};
    }
    std::vector<JsonValue> records;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank lines are skipped, so that the number in a complaint is the line's
        // place in the file.
        ++number;
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        // The stream is binary, so the CR of a CR LF ending is still there; a line holding nothing
        // else must count as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        try {
            JsonValue record = qor::qorvat::ParseJson(line);
            // qorvat snapshot's own records mark where each snapshot stands
            // among the runs; they are no run of the night.
            const JsonValue* procedure = record.find("procedure");
            const JsonValue* program = record.find("program");
            if (procedure && IsText(*procedure) && procedure->text() == "snapshot" && program && IsText(*program) &&
                program->text() == "qorvat")
                continue;
            records.push_back(std::move(record));
        } catch (const std::exception& e) {
            out.push_back("journal line " + std::to_string(number) + " is no record: " + e.what());
        }
    }
    return records;
}

// One run of the night: the record that it had begun, written before its
// commit, and its outcome's, which share an id.
struct Run {
    std::optional<JsonValue> begun;
    JsonValue outcome;
};

// Empty when the record is no object, has no id, or has one that is not text. The type is tested
// before the lookup, since a line may parse to a bare number or a list.
std::string IdOf(const JsonValue& record) {
    const bool object = std::holds_alternative<std::shared_ptr<JsonValue::Object>>(record.data);
    const JsonValue* id = object ? record.find("id") : nullptr;
    return id && IsText(*id) ? id->text() : std::string();
}

// Both conditions are needed: "begun" must be the boolean true and there must be no "outcome". A
// record that carries both counts as an outcome.
bool IsBegun(const JsonValue& record) {
    const bool object = std::holds_alternative<std::shared_ptr<JsonValue::Object>>(record.data);
    const JsonValue* begun = object ? record.find("begun") : nullptr;
    return begun && std::holds_alternative<bool>(begun->data) && std::get<bool>(begun->data) && !record.find("outcome");
}

// The records paired into runs by id, in the order the outcomes came. A
// begun record whose outcome never came is said, and is no run of the night.
std::vector<Run> PairRuns(std::vector<JsonValue> records, std::vector<std::string>& out) {
    std::vector<Run> runs;
    // Begun records still waiting for their outcome, in file order. A begun record that comes
    // after its outcome finds nothing to join and stays here to the end.
    std::vector<std::pair<std::string, JsonValue>> open;
    for (JsonValue& record : records) {
        const std::string id = IdOf(record);
        if (IsBegun(record)) {
            if (id.empty()) out.push_back("a begun record without its run's id");
            else open.emplace_back(id, std::move(record));
            continue;
        }
        // The begun part stays empty unless a match is found below; CompareRecord reports a run
        // left that way.
        Run run{std::nullopt, std::move(record)};
        for (auto it = open.begin(); !id.empty() && it != open.end(); ++it)
            if (it->first == id) {
                run.begun = std::move(it->second);
                // Each begun record serves one outcome: a second outcome with the same id finds it
                // gone. The erase invalidates the iterator, so the loop must be left at once.
                open.erase(it);
                break;
            }
        runs.push_back(std::move(run));
    }
    for (const auto& [id, record] : open)
        out.push_back("the run " + id + " (" + TextOf(record["procedure"]) + ") began and its outcome is not recorded");
    return runs;
}

// Used for the begun record and for the outcome of a run alike, with the caller's prefix telling
// them apart. A part of the wrong shape may throw; JournalDifferences catches that.
void CompareInputs(const std::string& run, const JsonValue& record, const ExpectedRecord& want,
                   std::vector<std::string>& out) {
    const auto& inputs = record["inputs"];
    const auto& categories = inputs["categories"].array();
    if (categories.size() != want.categories.size())
        out.push_back(run + ": " + std::to_string(categories.size()) + " categories recorded, expected " +
                      std::to_string(want.categories.size()));
    // Categories are compared in order, over the length both lists share; a difference in length
    // has been reported above.
    for (std::size_t i = 0; i < categories.size() && i < want.categories.size(); ++i) {
        const auto& [role, code] = want.categories[i];
        const std::string gotRole = TextOf(categories[i]["role"]), gotCode = TextOf(categories[i]["code"]);
        if (gotRole != role || gotCode != std::to_string(code))
            out.push_back(run + ": category " + gotRole + " " + gotCode + " recorded, expected " + role + " " +
                          std::to_string(code));
    }
    const auto compareRates = [&](const char* regime, const std::optional<std::vector<double>>& rates) {
        // No expected rates means that the regime is not checked, even if the record holds some
        // for it.
        if (!rates) return;
        const auto& all = inputs["rates"].object();
        const auto it = all.find(regime);
        std::vector<double> got;
        // A rate that is not a number still takes its place, as -1, so the later ones do not
        // shift. A regime missing from the record leaves the list empty.
        if (it != all.end())
            for (const auto& r : it->second.array()) got.push_back(IsNumber(r) ? r.number() : -1);
        if (got != *rates) out.push_back(run + ": the " + std::string(regime) + " rates recorded are not the ones entered");
    };
    compareRates("normal", want.normalRates);
    compareRates("reduced", want.reducedRates);
    // As a set, order and repeats do not count: "3,1,3" equals the keys 1 and 3. Keys that are not
    // text leave it empty, which agrees only with an empty selection.
    std::set<int64_t> keys;
    if (IsText(inputs["keys"])) {
        std::istringstream list(inputs["keys"].text());
        // A piece that does not start with a number makes stoll throw, which ends the check of
        // this record.
        for (std::string key; std::getline(list, key, ',');) keys.insert(std::stoll(key));
    }
    if (keys != want.keys)
        out.push_back(run + ": the keys recorded (" + TextOf(inputs["keys"]) + ") are not the ones selected");
}

// The recorded statuses are checked first, as they need nothing from the database; seen is null
// when no logged run stands at this record's position.
void CompareStatements(const std::string& run, const JsonValue& record, const LoggedRun* seen,
                       std::vector<std::string>& out) {
    const auto& statements = record["statements"].array();
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const auto& s = statements[i];
        if (TextOf(s["status"]) != "0" || !s["error"].isNull())
            out.push_back(run + ": statement " + std::to_string(i + 1) + " recorded with status " +
                          TextOf(s["status"]) + " (" + TextOf(s["error"]) + ")");
    }
    if (!seen) {
        out.push_back(run + ": the database saw no run of its statements");
        return;
    }
    if (statements.size() != seen->statements.size())
        out.push_back(run + ": " + std::to_string(statements.size()) + " statements recorded, the database saw " +
                      std::to_string(seen->statements.size()));
    for (std::size_t i = 0; i < statements.size() && i < seen->statements.size(); ++i) {
        const std::string sql = TextOf(statements[i]["sql"]);
        const LoggedStatement& logged = seen->statements[i];
        if (sql != logged.sql) {
            out.push_back(run + ": statement " + std::to_string(i + 1) + " recorded as " + Quoted(sql) +
                          ", the database saw " + Quoted(logged.sql));
            break;  // one statement left out or added shifts all the rest: the first says it
        }
        const auto& rate = statements[i]["rate"];
        // A non-empty executed text means that a rate was bound: the recorded one, put into the
        // recorded statement, must give exactly that text. Without an executed text the record
        // must hold no rate.
        if (!logged.executed.empty() && (!IsNumber(rate) || WithRate(sql, rate.number()) != logged.executed))
            out.push_back(run + ": statement " + std::to_string(i + 1) + " recorded with the rate " + TextOf(rate) +
                          ", the database executed " + Quoted(logged.executed));
        if (logged.executed.empty() && !rate.isNull())
            out.push_back(run + ": statement " + std::to_string(i + 1) + " recorded with a rate the database never bound");
    }
}

void CompareRecord(const std::string& run, const Run& records, const ExpectedRecord& want, const LoggedRun* seen,
                   std::vector<std::string>& out) {
    const JsonValue& record = records.outcome;
    // A run that committed wrote that it had begun first, with the inputs
    // it then went on to commit.
    if (!records.begun)
        out.push_back(run + ": no begun record with its id comes before its outcome's");
    else
        CompareInputs(run + "'s begun record", *records.begun, want, out);
    if (TextOf(record["outcome"]) != "committed" || TextOf(record["status"]) != "0")
        out.push_back(run + ": outcome " + TextOf(record["outcome"]) + ", status " + TextOf(record["status"]) +
                      " (" + TextOf(record["detail"]) + "), expected committed, 0");
    CompareInputs(run, record, want, out);
    CompareStatements(run, record, seen, out);
    // A missing logged run has already been reported by CompareStatements, so nothing is added for
    // it here.
    if (seen && seen->end != want.end)
        out.push_back(run + ": the database saw the run end with " + (seen->end.empty() ? "nothing" : seen->end) +
                      ", expected " + want.end);
}

}  // namespace

std::vector<std::string> JournalDifferences(const std::string& path, const std::vector<ExpectedRecord>& expected,
                                            const std::vector<LoggedRun>& logged) {
    std::vector<std::string> out;
    std::vector<JsonValue> lines = ReadRecords(path, out);
    // With no record left and a complaint already made, a list of missing runs would add nothing.
    // An empty journal without complaints goes on and is reported as holding none.
    if (!out.empty() && lines.empty()) return out;
    const std::vector<Run> records = PairRuns(std::move(lines), out);

    std::vector<std::string> procedures;
    for (const auto& run : records) {
        const JsonValue& r = run.outcome;
        // A record that is no object or names no procedure still takes a place, as "?", so that
        // the lists stay aligned with the runs.
        const bool named = std::holds_alternative<std::shared_ptr<JsonValue::Object>>(r.data) && r.object().count("procedure");
        procedures.push_back(named ? TextOf(r["procedure"]) : "?");
    }
    std::vector<std::string> wanted;
    for (const auto& e : expected) wanted.push_back(e.procedure);
    if (procedures != wanted) {
        std::string got, want;
        for (const auto& p : procedures) got += (got.empty() ? "" : ", ") + p;
        for (const auto& p : wanted) want += (want.empty() ? "" : ", ") + p;
        out.push_back("the journal holds " + std::to_string(records.size()) + " runs (" + (got.empty() ? "none" : got) +
                      "), expected " + std::to_string(expected.size()) + " (" + want + ")");
        // With equal counts the runs can still be compared pairwise despite differing names. With
        // unequal ones the positions no longer correspond, and expected[i] below could run past
        // its end.
        if (records.size() != expected.size()) return out;
    }
    if (logged.size() != records.size())
        out.push_back("the database saw " + std::to_string(logged.size()) + " runs that changed rows, the journal holds " +
                      std::to_string(records.size()) + " runs");

    for (std::size_t i = 0; i < records.size(); ++i) {
        const Run& record = records[i];
        const ExpectedRecord& want = expected[i];
        const std::string run = "record " + std::to_string(i + 1) + " (" + want.procedure + ")";
        try {
            // The database may have logged fewer runs than the journal holds; the records beyond
            // them get a null pointer.
            CompareRecord(run, record, want, i < logged.size() ? &logged[i] : nullptr, out);
        } catch (const std::exception& e) {
            // What was found in this record before the exception stays in the list, and the next
            // record is still checked.
            out.push_back(run + ": not a whole record (" + e.what() + ")");
        }
    }
    return out;
}

}  // namespace qor::tools
