// The long reads of the snapshot, the check and the undo, shown table by
// table on a terminal, range by range: "reading DocHdSal (6 of 9), 350000
// rows, 3.2 s". Nothing at all
// when the output is not a terminal, so that a report or a pipe stays clean.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace qor::qorvat::safety {

// Called as each table's read begins (rows 0) and after each range of its rows.
using ReadProgress =
    std::function<void(const std::string& table, std::size_t number, std::size_t of, std::size_t rows)>;

class TableProgress {
public:
    TableProgress(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}
    ~TableProgress() { Finish(); }
    TableProgress(const TableProgress&) = delete;
    TableProgress& operator=(const TableProgress&) = delete;

    // What the reads call; empty when nothing is shown.
    ReadProgress Callback();
    // Clears the line, so that what follows starts on a clean one.
    void Finish();

private:
    std::ostream& out_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace qor::qorvat::safety
