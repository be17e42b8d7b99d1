/*
 * Reads a journal of one JSON record a line and prints either an aligned table of the runs or one
 * run in full. PrintJournal parses each line and turns it into a row, which doubles as the check
 * that the line is a record. Rows are collected until the input ends, because the column widths
 * depend on all of them; a single run is printed as soon as it is reached. Lines that fail go to
 * the error stream and reading continues.
 */
#include "journal_table.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <vector>

#include "execution.h"
#include "journal.h"
#include "json_value.h"

namespace qor::companion {
namespace {

// "2025-03-01T22:14:05.120+02:00" as "2025-03-01 22:14:05", the time of the
// machine that ran it.
std::string ShownTime(const std::string& iso) {
    // Nineteen characters reach the end of the seconds; what follows, the fraction and the offset,
    // is dropped without converting the time. Text of another shape, such as the "-" for a null
    // time, comes back unchanged.
    if (iso.size() < 19 || iso[10] != 'T') return iso;
    return iso.substr(0, 10) + " " + iso.substr(11, 8);
}

// Line breaks of a message as blanks, so a run stays on its line.
std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Dropped rather than replaced, so "\r\n" gives one blank and not two.
        if (c == '\r') continue;
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

// Only null is replaced; an empty text stays empty.
std::string TextOr(const JsonValue& value, const std::string& none) {
    return value.isNull() ? none : value.text();
}

// What a terminal shows of UTF-8 text: one column a character.
std::size_t Width(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx and are not counted, so the two bytes C3 A9 (é)
    // give a width of 1.
    std::size_t width = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    return width;
}

struct Run {
    std::size_t line = 0;
    JsonValue record;
};

using Row = std::array<std::string, 7>;

// The cells stand in the order of the heading in PrintTable; a change to one must be made in the
// other. Only the first message is shown, and a run without messages leaves the cell empty.
Row RowOf(int number, const JsonValue& r) {
    const auto& messages = r["messages"].array();
    return {std::to_string(number),
            ShownTime(TextOr(r["time"], "-")),
            TextOr(r["user"], "?") + "@" + TextOr(r["computer"], "?"),
            TextOr(r["procedure"], "-"),
            TextOr(r["outcome"], "-"),
            std::to_string(r["statements"].array().size()),
            messages.empty() ? std::string() : OneLine(messages.front().text())};
}

void PrintTable(const std::vector<Row>& rows, std::ostream& out) {
    const Row heading{"run", "time", "user@computer", "procedure", "outcome", "statements", "first message"};
    std::array<std::size_t, 7> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = Width(heading[i]);
    for (const Row& row : rows)
        for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
    const auto print = [&](const Row& row) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // The subtraction cannot wrap below zero, since the widths were taken over the heading
            // and every row. In a "run" column of width 3, the number 7 gets 3 - 1 + 2 = 4 blanks.
            // The last column is not padded.
            if (i + 1 < row.size()) line += std::string(widths[i] - Width(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    };
    print(heading);
    for (const Row& row : rows) print(row);
}

std::string Number(const JsonValue& value) { return value.isNull() ? "-" : FormatNumber(value.number()); }

// Writes straight to the stream, field by field. Optional parts (target, detail, rate, rows,
// error) are left out when null, while the fixed ones show a placeholder.
void PrintRun(int number, const JsonValue& r, std::ostream& out) {
    out << "run " << number << ": " << ShownTime(TextOr(r["time"], "-")) << "  " << TextOr(r["user"], "?") << "@"
        << TextOr(r["computer"], "?") << "\n";
    out << "program: " << TextOr(r["program"], "-") << " " << TextOr(r["version"], "") << "\n";
    out << "procedure: " << TextOr(r["procedure"], "-") << "\n";
    if (!r["target"].isNull()) out << "target: " << r["target"].text() << "\n";
    out << "outcome: " << TextOr(r["outcome"], "-") << ", status " << Number(r["status"]);
    if (!r["detail"].isNull() && !r["detail"].text().empty()) out << ": " << OneLine(r["detail"].text());
    out << "\n";
    std::size_t n = 0;
    for (const JsonValue& s : r["statements"].array()) {
        out << "[" << ++n << "] " << s["sql"].text() << "\n    ";
        if (!s["rate"].isNull()) out << "? = " << Number(s["rate"]) << ", ";
        out << "status " << Number(s["status"]) << ", " << Number(s["ms"]) << " ms";
        if (!s["rows"].isNull()) out << ", rows " << Number(s["rows"]);
        if (!s["error"].isNull() && !s["error"].text().empty()) out << ", error: " << OneLine(s["error"].text());
        out << "\n";
    }
    for (const JsonValue& m : r["messages"].array()) out << "message: " << OneLine(m.text()) << "\n";
}

}  // namespace

int PrintJournal(std::istream& journal, std::optional<int> run, std::ostream& out, std::ostream& err) {
    std::vector<Row> rows;
    std::size_t lineNumber = 0;
    int number = 0;
    for (std::string line; std::getline(journal, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        try {
            const JsonValue record = ParseJson(line);
            // A record is an object with the fields a run has; reading them is the check.
            Row row = RowOf(number + 1, record);
            ++number;
            if (run && *run == number) {
                PrintRun(number, record, out);
                return kExitDone;
            }
            rows.push_back(std::move(row));
        } catch (const std::exception& why) {
            err << "qorvat: line " << lineNumber << " of the journal is not a record, passed over (" << why.what()
                << ")\n";
        }
    }
    // Reached only when no record had the number, which includes 0 and below, as the count starts
    // at 1.
    if (run) {
        err << "qorvat: there is no run " << *run << " in the journal; it holds " << number << "\n";
        return kExitUsage;
    }
    PrintTable(rows, out);
    return kExitDone;
}

}  // namespace qor::companion
