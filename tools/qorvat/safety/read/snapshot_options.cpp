/*
 * Builds the options of a read from two sources: the configured lists of columns to leave out, and
 * a snapshot whose books are to be read again.
 */
#include "safety/read/snapshot_options.h"

#include <algorithm>
#include <stdexcept>

namespace qor::qorvat::safety {

std::map<std::string, std::vector<std::string>> LeftOutColumns(const std::map<std::string, std::string>& configured) {
    std::map<std::string, std::vector<std::string>> leftOut;
    for (const auto& [table, list] : configured) {
        // A table with a blank list still gets its entry, with no columns.
        std::vector<std::string>& columns = leftOut[table];
        std::size_t at = 0;
        while (at <= list.size()) {
            // Without a further comma the word runs to the list's end. For "A, B" (size 4) the
            // words end at 1 and 4, and at becomes 5, which ends the loop.
            const std::size_t comma = std::min(list.find(',', at), list.size());
            const std::string word = list.substr(at, comma - at);
            const std::size_t first = word.find_first_not_of(" \t");
            if (first != std::string::npos) {
                const std::string name = word.substr(first, word.find_last_not_of(" \t") - first + 1);
                if (!IsPlainName(name)) throw std::runtime_error("leave_out." + table + " names \"" + name + "\", which is no column name");
                columns.push_back(name);
            }
            at = comma + 1;
        }
    }
    return leftOut;
}

SnapshotOptions OptionsOf(const Snapshot& snapshot) {
    // Filled by position, so it must keep the field order of SnapshotOptions; progress stays
    // empty.
    SnapshotOptions options{snapshot.KeyColumns(), snapshot.target, {}, {}, kRowsPerRange};
    for (const TableRows& t : snapshot.tables)
        if (!t.leftOut.empty()) options.leftOut[t.table] = t.leftOut;
    options.formsOf = snapshot.format;
    options.recorded = snapshot.format >= 4;
    for (const TableRows& t : snapshot.tables)
        if (t.digested) options.coverage[t.table] = t.coverage;
    return options;
}

}  // namespace qor::qorvat::safety
