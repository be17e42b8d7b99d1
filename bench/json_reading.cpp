// How fast the companion's JSON reader reads, and what it holds while it
// does: a snapshot of ROWS rows written and read back whole (the pull
// reader, then the tokenizer alone passing over it), and as many journal
// lines read into trees. Prints one line per figure; bench/json_reading.sh
// adds the peak memory. Not a test.
//
//   json_reading ROWS [snapshot|journal]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "journal/record_format.h"
#include "json/json_pull.h"
#include "json/json_value.h"
#include "safety/snapshot/snapshot.h"

namespace {

using qor::qorvat::safety::Snapshot;
using qor::qorvat::safety::TableRows;

double SecondsOf(const auto& work) {
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void Report(const char* what, std::size_t bytes, double seconds) {
    std::printf("%-28s %10.1f MB %8.3f s %8.1f MB/s\n", what, static_cast<double>(bytes) / 1e6, seconds,
                static_cast<double>(bytes) / 1e6 / seconds);
}

// A digested table of rows, a few of them in a legacy code page.
Snapshot Books(long rows) {
    Snapshot s;
    s.serverTime = "2026-12-25T22:14:05.120000Z";
    s.target = "erp";
    s.database = "erp";
    s.serverProduct = "MariaDB";
    s.taxCategories = {"Κανονικό", "Μειωμένο"};
    TableRows table;
    table.table = "DocHdSal";
    table.categoryColumn = "TaxCat";
    table.digested = true;
    table.rows = qor::qorvat::safety::RowSet(/*wholeKeys=*/true);
    const auto digest = qor::qorvat::safety::DigestOfHex("0123456789abcdef0123456789abcdef");
    for (long key = 1; key <= rows; ++key) table.rows.InsertNumber(key, static_cast<int32_t>(key % 3), digest);
    s.tables.push_back(std::move(table));
    for (long key = 1; key <= 100; ++key)
        s.postingRows[std::to_string(key)] = {{"AA", std::to_string(key)}, {"AccountCode", std::string("\xC1\xE8-") + std::to_string(key)}};
    return s;
}

void SnapshotFigures(long rows) {
    const Snapshot books = Books(rows);
    std::string text;
    const double write = SecondsOf([&] { text = qor::qorvat::safety::SnapshotToJson(books); });
    Report("snapshot written", text.size(), write);
    std::size_t read = 0;
    const double seconds = SecondsOf([&] { read = qor::qorvat::safety::SnapshotFromJson(text).tables.at(0).rows.size(); });
    if (read != static_cast<std::size_t>(rows)) std::abort();
    Report("snapshot read (pull)", text.size(), seconds);
    // The tokenizer alone, without the maps that the rows are read into.
    const double passed = SecondsOf([&] {
        qor::qorvat::JsonPull in(text);
        in.Skip();
        in.End();
    });
    Report("snapshot passed over (pull)", text.size(), passed);
}

void JournalFigures(long rows) {
    qor::journal::RunRecord record;
    record.time = "2026-12-25T22:14:05.120+02:00";
    record.user = "Διαχειριστής";
    record.procedure = "NewVATApply";
    record.statements = {{"update DocHdSal set TaxCat = 11 where TaxCat = 1", std::nullopt, 0, 7, 3, "", {}}};
    record.messages = {"Θέλετε να συνεχίσετε;"};
    const std::string line = qor::journal::FormatRecord(record);
    std::size_t fields = 0;
    const double seconds = SecondsOf([&] {
        for (long i = 0; i < rows; ++i) fields += qor::qorvat::ParseJson(line).keys.size();
    });
    if (fields == 0) std::abort();
    Report("journal lines read (tree)", line.size() * static_cast<std::size_t>(rows), seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string part = argc > 2 ? argv[2] : "snapshot";
    if (rows <= 0) return 2;
    if (part == "snapshot") SnapshotFigures(rows);
    else if (part == "journal") JournalFigures(rows);
    else return 2;
    return 0;
}
