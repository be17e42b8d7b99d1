/*
 * Keeps a procedure's statements in the order they came and turns them into what reports print.
 * Add stores an entry before it tells the listener. TableTotals groups entries by the name that
 * TableOf reads from their text, and StatementDetails puts one entry's rate, keys, rows and status
 * on a line.
 */
#include "procedure/statement_log.h"

namespace qor::qorvat {
namespace {

// Leaves "at" on the space or '(' that ended the word, so that calls in a row walk through the
// statement; at its end they give empty words.
std::string LowerWord(const std::string& sql, std::size_t& at) {
    while (at < sql.size() && sql[at] == ' ') ++at;
    std::string word;
    while (at < sql.size() && sql[at] != ' ' && sql[at] != '(') {
        char c = sql[at++];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        word += c;
    }
    return word;
}

}  // namespace

void StatementLog::Add(StatementEntry entry) {
    statements_.push_back(std::move(entry));
    // The listener gets a reference into the vector, which the next Add may invalidate: it must
    // copy what it wants to keep.
    if (listener_) listener_(statements_.back());
}

std::string TableOf(const std::string& sql) {
    std::size_t at = 0;
    const std::string first = LowerWord(sql, at);
    // The second word is read only after insert or delete; for an update "at" must still stand
    // before the table's name.
    if (first == "insert" && LowerWord(sql, at) != "into") return "?";
    if (first == "delete" && LowerWord(sql, at) != "from") return "?";
    if (first != "update" && first != "insert" && first != "delete") return "?";
    while (at < sql.size() && sql[at] == ' ') ++at;
    std::string table;
    while (at < sql.size() && sql[at] != ' ' && sql[at] != '(') table += sql[at++];
    return table.empty() ? "?" : table;
}

std::vector<TableTotal> TableTotals(const std::vector<StatementEntry>& statements) {
    std::vector<TableTotal> totals;
    for (const StatementEntry& s : statements) {
        const std::string table = TableOf(s.sql);
        auto found = totals.begin();
        while (found != totals.end() && found->table != table) ++found;
        if (found == totals.end()) found = totals.insert(totals.end(), TableTotal{table});
        ++found->statements;
        // Adding the -1 of an unknown count would lower the sum, so it only clears the flag.
        if (s.rows >= 0) found->rows += s.rows;
        else found->rowsKnown = false;
    }
    return totals;
}

std::string QuotedText(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

std::string StatementDetails(const StatementEntry& s) {
    std::string out;
    if (s.rate) out += "? = " + FormatNumber(*s.rate) + ", ";
    if (!s.keys.empty()) {
        std::string keys;
        for (const std::string& key : s.keys) keys += (keys.empty() ? "" : ", ") + QuotedText(key);
        out += "keys bound: " + keys + ", ";
    }
    out += "rows " + (s.rows >= 0 ? std::to_string(s.rows) : std::string("-"));
    if (s.status != 0) out += ", status " + std::to_string(s.status) + ": " + s.error;
    return out;
}

}  // namespace qor::qorvat
