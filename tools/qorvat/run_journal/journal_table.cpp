#include "run_journal/journal_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <variant>
#include <vector>

#include "base/exit_codes.h"
#include "base/failure.h"
#include "base/shown_number.h"
#include "base/terminal_text.h"
#include "json/json_value.h"
#include "run_journal/journal_inputs.h"
#include "run_journal/statement_note.h"

namespace qor::qorvat {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A text of a record as a terminal may show it. Bytes that are no UTF-8
// never get here: the reader refuses them.
std::string Shown(const std::string& text) { return TerminalText(text); }

// What a terminal shows of UTF-8 text: one column a character.
std::size_t Width(const std::string& text) {
    std::size_t width = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    return width;
}

// What the journal shows of a run that has begun and whose outcome no record tells.
constexpr const char* kBegunOutcome = "begun, outcome not known";

[[noreturn]] void NoRecord(const std::string& why) { throw std::runtime_error(why); }

const JsonValue& Field(const JsonValue& object, const std::string& name) {
    if (!object.isObject()) NoRecord("not an object");
    const JsonValue* found = object.find(name);
    if (!found) NoRecord("no field " + name);
    return *found;
}

std::optional<std::string> TextField(const JsonValue& object, const std::string& name) {
    const JsonValue& value = Field(object, name);
    if (value.isNull()) return std::nullopt;
    if (!value.isText()) NoRecord("the field " + name + " is not text");
    return value.text();
}

std::optional<double> NumberField(const JsonValue& object, const std::string& name) {
    const JsonValue& value = Field(object, name);
    if (value.isNull()) return std::nullopt;
    if (!value.isNumber()) NoRecord("the field " + name + " is not a number");
    return value.number();
}

const JsonValue::Array& ArrayField(const JsonValue& object, const std::string& name) {
    const JsonValue& value = Field(object, name);
    if (!value.isArray()) NoRecord("the field " + name + " is not a list");
    return value.array();
}

struct ShownStatement {
    std::string sql;
    std::optional<double> rate, status, ms, rows;
    std::string error;
};

// Every field that the table or one run shows, read once and checked once:
// a line is a record for both, or for neither, and has one number in both.
struct ShownRun {
    bool snapshot = false;
    // The record written before the commit, its outcome not yet told.
    bool begun = false;
    // The run's name in both its records; empty in records written before it.
    std::string id;
    std::string time, user, computer, program, version, procedure, outcome, detail;
    // The books as the record names them: the server's name for the
    // session's database where qorvat's record has it, else the connection
    // string's target (older records); none for the add-in's.
    std::string database;
    std::optional<double> status;
    std::vector<ShownStatement> statements;
    std::vector<std::string> messages;
    std::vector<std::string> passedOver;
    // The journal's places this record was tried in before the one that
    // holds it, each with why it failed: "PLACE: held (detail)".
    std::vector<std::string> divertedFrom;
    // What the run was given: "normal regime, the old-rates category: 10 Παλαιοί ...",
    // "rates normal 24, 13, 6", "keys 12,15".
    std::vector<std::string> inputs;
};

ShownRun RunOf(const JsonValue& r) {
    const auto text = [&](const char* name, const char* none) { return Shown(TextField(r, name).value_or(none)); };
    ShownRun run;
    run.time = text("time", "-");
    run.user = text("user", "?");
    run.computer = text("computer", "?");
    run.program = text("program", "-");
    run.version = text("version", "");
    run.procedure = text("procedure", "-");
    if (const JsonValue* id = r.find("id"); id && id->isText()) run.id = id->text();
    // A begun record goes without the outcome's fields: its outcome is
    // another record's, or, when none came, not known.
    if (const JsonValue* begun = r.find("begun"); begun && !r.find("outcome")) {
        if (!std::holds_alternative<bool>(begun->data) || !std::get<bool>(begun->data)) NoRecord("the field begun is not true");
        if (run.id.empty()) NoRecord("a begun record without its id");
        run.begun = true;
        run.outcome = kBegunOutcome;
    } else {
        run.outcome = text("outcome", "-");
        run.detail = text("detail", "");
        run.status = NumberField(r, "status");
    }
    // Records written before the server's name was kept have no such field;
    // one of another kind names nothing, as the check reads it.
    if (const JsonValue* database = r.find("database"); database && database->isText()) run.database = Shown(database->text());
    if (const auto target = TextField(r, "target"); target && run.database.empty()) run.database = Shown(*target);
    for (const JsonValue& s : ArrayField(r, "statements")) {
        ShownStatement statement;
        const std::optional<std::string> sql = TextField(s, "sql");
        if (!sql) NoRecord("a statement without its text");
        statement.sql = Shown(*sql);
        statement.rate = NumberField(s, "rate");
        statement.status = NumberField(s, "status");
        statement.ms = NumberField(s, "ms");
        statement.rows = NumberField(s, "rows");
        statement.error = Shown(TextField(s, "error").value_or(""));
        run.statements.push_back(std::move(statement));
    }
    if (!run.begun)
        for (const JsonValue& m : ArrayField(r, "messages")) {
            if (!m.isText()) NoRecord("a message that is not text");
            run.messages.push_back(Shown(m.text()));
        }
    // Records written before the journal's places were judged have none.
    if (r.find("passedOver"))
        for (const JsonValue& p : ArrayField(r, "passedOver")) {
            if (!p.isText()) NoRecord("a place passed over that is not text");
            run.passedOver.push_back(Shown(p.text()));
        }
    // Records written before a record said where it was tried have none.
    if (r.find("divertedFrom"))
        for (const JsonValue& d : ArrayField(r, "divertedFrom")) {
            const std::optional<std::string> place = TextField(d, "place"), why = TextField(d, "why");
            if (!place || !why) NoRecord("a place tried that names no place or no reason");
            const std::optional<std::string> detail = TextField(d, "detail");
            run.divertedFrom.push_back(Shown(*place) + ": " + Shown(*why) + (detail ? " (" + Shown(*detail) + ")" : ""));
        }
    if (run.procedure == "snapshot") {
        const JsonValue& taken = Field(Field(r, "inputs"), "snapshot");
        for (const char* name : {"sha256", "serverTime"})
            if (!TextField(taken, name)) NoRecord(std::string("a snapshot without its ") + name);
        run.snapshot = true;
        // A snapshot changes nothing and so commits nothing; records written
        // before it said "taken" say "committed" for the same thing.
        if (run.outcome == "committed") run.outcome = "taken";
        run.messages.insert(run.messages.begin(), Shown(TextField(taken, "file").value_or("")));
    }
    run.inputs = InputsOf(r);
    return run;
}

using Row = std::array<std::string, 8>;

// The add-in runs on the host's own connection and names no database.
constexpr const char* kNoDatabase = "—";

// A message as a cell: the dialogs' texts that begin with a blank would
// push it out of its column.
std::string Cell(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

Row RowOf(int number, const ShownRun& r) {
    return {r.snapshot ? std::string("-") : std::to_string(number),
            ShownTime(r.time),
            r.user + "@" + r.computer,
            r.database.empty() ? kNoDatabase : r.database,
            r.procedure,
            // Not where it was meant to go: the reader looks at the run for why.
            r.divertedFrom.empty() ? r.outcome : r.outcome + " (diverted)",
            std::to_string(r.statements.size()),
            r.messages.empty() ? std::string() : Cell(r.messages.front())};
}

void PrintTable(const std::vector<Row>& rows, std::ostream& out) {
    const Row heading{"run", "time", "user@computer", "database", "procedure", "outcome", "statements", "first message"};
    std::array<std::size_t, 8> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = Width(heading[i]);
    for (const Row& row : rows)
        for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
    const auto print = [&](const Row& row) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - Width(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    };
    print(heading);
    for (const Row& row : rows) print(row);
}

std::string Number(const std::optional<double>& value) { return value ? FormatNumber(*value) : "-"; }

void PrintRun(int number, const ShownRun& r, std::ostream& out) {
    out << "run " << number << ": " << ShownTime(r.time) << "  " << r.user << "@" << r.computer << "\n";
    out << "program: " << r.program << " " << r.version << "\n";
    out << "procedure: " << r.procedure << "\n";
    out << "database: " << (r.database.empty() ? kNoDatabase : r.database) << "\n";
    if (!r.inputs.empty()) out << "inputs:\n";
    for (const std::string& input : r.inputs) out << "  " << input << "\n";
    if (r.begun)
        out << "outcome: not known: the run recorded that it had begun and was about to commit, and no record "
               "tells how it ended\n";
    else
        out << "outcome: " << r.outcome << ", status " << Number(r.status);
    if (!r.detail.empty()) out << ": " << r.detail;
    if (!r.begun) out << "\n";
    // A note on a statement stands under it, where its figures are read;
    // one that names no statement of the record stays a message.
    std::map<std::size_t, std::vector<std::string>> notes;
    std::vector<std::string> messages;
    for (const std::string& m : r.messages) {
        const auto note = StatementNoteOf(m);
        if (note && note->first <= r.statements.size()) notes[note->first].push_back(note->second);
        else messages.push_back(m);
    }
    std::size_t n = 0;
    for (const ShownStatement& s : r.statements) {
        out << "[" << ++n << "] " << s.sql << "\n    ";
        if (s.rate) out << "? = " << Number(s.rate) << ", ";
        out << "status " << Number(s.status) << ", " << Number(s.ms) << " ms";
        if (s.rows) out << ", rows " << Number(s.rows);
        if (!s.error.empty()) out << ", error: " << s.error;
        out << "\n";
        for (const std::string& note : notes[n]) out << "    (" << note << ")\n";
    }
    for (const std::string& m : messages) out << "message: " << m << "\n";
    for (const std::string& p : r.passedOver) out << "journal place passed over: " << p << "\n";
    for (const std::string& d : r.divertedFrom) out << "recorded here after the journal place failed: " << d << "\n";
}

// Every record of the journal in its order, read once: each gets its number
// and what it shows, and returns false to stop. A run's outcome record takes
// the number of its begun record (the same id), so that a run that commits
// has one number, as it had when it wrote one record. A line that is no
// record is reported and passed over, and takes no number. False when the journal
// could not be read to its end.
template <class Each>
bool ReadRecords(std::istream& journal, std::ostream& err, Each each) {
    std::size_t lineNumber = 0;
    int number = 0;
    std::map<std::string, int> begun;
    for (std::string line; std::getline(journal, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // An editor of old saved the file with a byte order mark before its first record.
        if (lineNumber == 1 && line.rfind(kByteOrderMark, 0) == 0) line.erase(0, kByteOrderMark.size());
        JsonValue record;
        ShownRun shown;
        try {
            record = ParseJson(line);
            // A record is an object with the fields a run has; reading them is the check.
            shown = RunOf(record);
        } catch (const std::exception& why) {
            err << "qorvat: line " << lineNumber << " of the journal is not a record, passed over (" << Shown(why.what())
                << ")\n";
            continue;
        }
        int n = 0;
        if (shown.snapshot) {
            n = 0;
        } else if (const auto earlier = shown.id.empty() ? begun.end() : begun.find(shown.id); earlier != begun.end()) {
            n = earlier->second;
            // A second outcome of one id is a copy, a run of its own.
            if (!shown.begun) begun.erase(earlier);
        } else {
            n = ++number;
            if (shown.begun) begun.emplace(shown.id, n);
        }
        if (!each(n, std::move(record), shown)) return true;
    }
    return !journal.bad();
}

}  // namespace

bool IsSnapshotRecord(const JsonValue& record) {
    try {
        return RunOf(record).snapshot;
    } catch (const std::exception&) {
        return false;
    }
}

bool ForEachRecord(std::istream& journal, std::ostream& err,
                   const std::function<bool(int number, JsonValue record)>& each) {
    return ReadRecords(journal, err,
                       [&](int number, JsonValue record, const ShownRun&) { return each(number, std::move(record)); });
}

int PrintJournal(std::istream& journal, std::optional<int> run, std::ostream& out, std::ostream& err) {
    std::vector<Row> rows;
    int number = 0;
    bool printed = false;
    // A run's outcome stands in place of its begun record, in the begun
    // record's row: the journal is read to its end for it.
    std::map<int, std::size_t> rowOf;
    std::optional<ShownRun> chosen;
    const bool whole = ReadRecords(journal, err, [&](int n, JsonValue, const ShownRun& record) {
        if (n == 0) {
            if (!run) rows.push_back(RowOf(n, record));
            return true;
        }
        number = std::max(number, n);
        if (run && *run == n) chosen = record;
        if (!run) {
            if (const auto at = rowOf.find(n); at != rowOf.end()) {
                rows[at->second] = RowOf(n, record);
            } else {
                rowOf.emplace(n, rows.size());
                rows.push_back(RowOf(n, record));
            }
        }
        return true;
    });
    if (chosen) {
        PrintRun(*run, *chosen, out);
        printed = true;
    }
    if (printed) return kExitDone;
    if (!whole) return Fail(err, kExitUsage, "the journal cannot be read to its end");
    if (run)
        return Fail(err, kExitUsage,
                    "there is no run " + std::to_string(*run) + " in the journal; it holds " + std::to_string(number));
    PrintTable(rows, out);
    return kExitDone;
}

}  // namespace qor::qorvat
