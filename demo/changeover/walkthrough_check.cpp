// Runs the demo's walk-through as a child command and checks the rows
// around it: what the three procedures of the walk-through must do is
// worked out from the rows before it, independently of the add-in, and
// compared with the rows after it. With --journal, the add-in's journal must
// hold each run, in order, as a begun record and its outcome's under one id,
// with the inputs chosen and exactly the statements the server's own log saw
// for that run. Prints the rows per
// tax category before and after; exits 0 only when the command succeeded and
// every row (and record) is as expected.
//
//   walkthrough_check --config FILE [--journal FILE] -- COMMAND [ARGS...]
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "standin/standin_data_set.h"
#include "standin/standin_session.h"
#include "demo/changeover/changeover_check.h"
#include "demo/changeover/journal_check.h"
#include "demo/changeover/statement_log.h"

namespace {

using qor::tools::Snapshot;

// The walk-through's restore: category 5 takes code 0, the rows of 0 move to 9.
constexpr int64_t kRestoreNew = 5, kRestoreOld = 0, kRestoreTransit = 9;
// The walk-through's item change: the selected keys, from the current VAT category to the new one.
const std::vector<int64_t> kSelectedItems{1, 101};
constexpr int64_t kItemFrom = 1, kItemTo = 2;
// The settings file's default new rates, the old rates to 10 and 11.
const qor::tools::RegimeRun kNormal{"κανονική.", 0, 10, {23.0, 13.0, 6.0}};
const qor::tools::RegimeRun kReduced{"μειωμένη.", 1, 11, {16.0, 9.0, 4.0}};

// The runs the journal must hold, each as its two records; the refused user leaves none.
std::vector<qor::tools::ExpectedRecord> ExpectedJournal() {
    const auto rates = [](const qor::tools::RegimeRun& r) {
        return std::vector<double>(r.newRates.begin(), r.newRates.end());
    };
    const auto code = [](int64_t c) { return static_cast<int>(c); };
    return {
        {"NewVATApply",
         {{"normalInUse", kNormal.oldCat},
          {"normalOldRatesTo", kNormal.toOldCat},
          {"reducedInUse", kReduced.oldCat},
          {"reducedOldRatesTo", kReduced.toOldCat}},
         rates(kNormal),
         rates(kReduced),
         {},
         "COMMIT"},
        {"ERPDoActions",
         {{"newRates", code(kRestoreNew)}, {"inUse", code(kRestoreOld)}, {"oldRatesTo", code(kRestoreTransit)}},
         std::nullopt,
         std::nullopt,
         {},
         "COMMIT"},
        {"UpdateVATCateg",
         {{"current", code(kItemFrom)}, {"new", code(kItemTo)}},
         std::nullopt,
         std::nullopt,
         {kSelectedItems.begin(), kSelectedItems.end()},
         "autocommit"},
    };
}

template <class Map>
void Relabel(Map& byCategory, int64_t from, int64_t to) {
    auto node = byCategory.extract(from);
    if (!node.empty()) {
        node.key() = to;
        byCategory.insert(std::move(node));
    }
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, '|');) fields.push_back(f);
    return fields;
}

std::string Joined(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t f = 0; f < fields.size(); ++f) line += (f ? "|" : "") + fields[f];
    return line;
}

void ExpectRestore(Snapshot& e) {
    // The untouched rows begin with the customers and then the suppliers,
    // AA|Code|Name|AFM|City|TaxCat: the restore relabels their category too.
    const std::size_t partners = e.categoryByKey.at("Client").size() + e.categoryByKey.at("Supplier").size();
    for (std::size_t i = 0; i < partners && i < e.untouched.size(); ++i) {
        std::vector<std::string> fields = Fields(e.untouched[i]);
        if (fields.size() != 6) continue;
        if (fields[5] == std::to_string(kRestoreOld)) fields[5] = std::to_string(kRestoreTransit);
        else if (fields[5] == std::to_string(kRestoreNew)) fields[5] = std::to_string(kRestoreOld);
        e.untouched[i] = Joined(fields);
    }
    for (auto& [table, rows] : e.categoryByKey)
        for (auto& [key, cat] : rows) {
            if (cat == kRestoreOld) cat = kRestoreTransit;
            else if (cat == kRestoreNew) cat = kRestoreOld;
        }
    Relabel(e.rates, kRestoreOld, kRestoreTransit);
    Relabel(e.rates, kRestoreNew, kRestoreOld);
    Relabel(e.accounts, kRestoreOld, kRestoreTransit);
    Relabel(e.accounts, kRestoreNew, kRestoreOld);
}

// The material rows are the last lines of the untouched rows: aa|code|name|vatctgr|grguideaa|GrGuide.
void ExpectItemChange(qor::standin::StandinSession& session, Snapshot& e) {
    const auto items = session.Query("select aa, grguideaa, GrGuide from material");
    std::set<int64_t> changing(kSelectedItems.begin(), kSelectedItems.end());
    for (const auto& row : items->rows()) {
        if (row.at(1).isNull()) continue;
        const int64_t group = row.at(1).asInteger();
        for (const auto& g : items->rows())
            if (g.at(0).asInteger() == group && changing.count(group) && g.at(2).asInteger() == 1)
                changing.insert(row.at(0).asInteger());
    }
    const std::size_t count = items->rows().size();
    for (std::size_t i = e.untouched.size() - count; i < e.untouched.size(); ++i) {
        std::vector<std::string> fields = Fields(e.untouched[i]);
        if (fields.size() < 4 || !changing.count(std::stoll(fields[0])) || fields[3] != std::to_string(kItemFrom)) continue;
        fields[3] = std::to_string(kItemTo);
        e.untouched[i] = Joined(fields);
    }
}

std::string Quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int Run(int argc, char** argv) {
    std::string configPath, journalPath;
    int i = 1;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) {
        if (std::string(argv[i]) == "--config" && i + 1 < argc) configPath = argv[++i];
        else if (std::string(argv[i]) == "--journal" && i + 1 < argc) journalPath = argv[++i];
    }
    if (configPath.empty() || i + 1 >= argc) {
        std::cerr << "usage: walkthrough_check --config FILE [--journal FILE] -- COMMAND [ARGS...]\n";
        return 2;
    }
    std::string command;
    for (++i; i < argc; ++i) command += (command.empty() ? "" : " ") + Quoted(argv[i]);

    const auto config = qor::standin::ReadStandinConfig(configPath);
    Snapshot expected;
    qor::tools::CategoryCounts countsBefore;
    {
        auto session = qor::standin::StandinSession::Connect(config);
        countsBefore = qor::tools::CountRowsPerCategory(*session);
        const auto before = qor::tools::TakeSnapshot(*session);
        expected = qor::tools::Expected(*session, before, {kNormal, kReduced});
        ExpectRestore(expected);
        ExpectItemChange(*session, expected);
        if (!journalPath.empty()) qor::tools::StartStatementLog(*session);
    }

    const int status = std::system(command.c_str());
    auto session = qor::standin::StandinSession::Connect(config);
    std::vector<std::string> journalDifferences;
    if (!journalPath.empty())
        journalDifferences = qor::tools::JournalDifferences(journalPath, ExpectedJournal(), qor::tools::ReadLoggedRuns(*session));
    qor::tools::PrintCounts(std::cout, countsBefore, qor::tools::CountRowsPerCategory(*session));
    const auto differences = qor::tools::Differences(expected, qor::tools::TakeSnapshot(*session));
    for (const auto& d : differences) std::cout << "  not as expected: " << d << "\n";
    if (status != 0) std::cout << "The walk-through did not reach its end (status " << status << ").\n";
    if (differences.empty()) std::cout << "Every row changed as it should.\n";
    if (!journalPath.empty()) {
        for (const auto& d : journalDifferences) std::cout << "  journal: " << d << "\n";
        if (journalDifferences.empty())
            std::cout << "The journal holds each run, its begun record and its outcome's, with the statements the "
                         "database saw.\n";
    }
    return status == 0 && differences.empty() && journalDifferences.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "walkthrough_check: " << e.what() << "\n";
        return 1;
    }
}
