// A sample changeover on the stand-in host, the way the new VAT rates dialog
// runs it: the normal regime and then the reduced one in one unit of work,
// committed when both succeed. Prints every statement with its row count and
// the rows per tax category before and after; exits 0 only when the rows
// changed exactly as they should.
//
//   sample_changeover --config FILE [--normal H,L,S] [--reduced H,L,S]
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tax_transfer.h"
#include "standin/host_unit_of_work.h"
#include "standin/standin_session.h"
#include "demo/changeover/changeover_check.h"

namespace {

// Takes the rates in the order high, low, super-reduced; fewer than three pieces throw.
std::array<double, 3> ParseRates(const std::string& text) {
    std::array<double, 3> rates{};
    std::istringstream in(text);
    std::string piece;
    for (double& rate : rates) {
        if (!std::getline(in, piece, ',')) throw std::runtime_error("three rates are needed: " + text);
        std::size_t used = 0;
        rate = std::stod(piece, &used);
        // stod accepts a number followed by other characters, so 13x would pass as 13; comparing
        // the characters used with the length rejects it.
        if (used != piece.size()) throw std::runtime_error("not a rate: " + piece);
    }
    return rates;
}

// Returns 0 when the rows came out as expected, 1 when a regime failed or rows differ, and 2 for
// wrong usage; what it throws, main turns into 1.
int Run(int argc, char** argv) {
    std::string configPath;
    // The settings file's default new rates.
    qor::tools::RegimeRun normal{"κανονική.", 0, 10, {23.0, 13.0, 6.0}};
    // Category 1 gets the new rates and 11 takes over its rows with the old ones. The two runs
    // share no category, so neither touches rows the other has moved.
    qor::tools::RegimeRun reduced{"μειωμένη.", 1, 11, {16.0, 9.0, 4.0}};
    // Options come in pairs, and this loop does not reach a last one without a value. With argv[0]
    // a complete command line has an odd argc, so the even test below catches that case.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--config") configPath = value;
        else if (option == "--normal") normal.newRates = ParseRates(value);
        else if (option == "--reduced") reduced.newRates = ParseRates(value);
        else throw std::runtime_error("unknown option " + option);
    }
    if (configPath.empty() || argc % 2 == 0) {
        std::cerr << "usage: sample_changeover --config FILE [--normal H,L,S] [--reduced H,L,S]\n";
        return 2;
    }
    const std::vector<qor::tools::RegimeRun> runs{normal, reduced};

    auto session = qor::standin::StandinSession::Connect(qor::standin::ReadStandinConfig(configPath));
    std::cout << "Database kind " << session->DatabaseKind() << (session->DatabaseKind() == 30 ? " (Oracle forms)\n" : "\n");
    const auto countsBefore = qor::tools::CountRowsPerCategory(*session);
    const auto before = qor::tools::TakeSnapshot(*session);
    // Must precede the runs, because it reads the documents' present categories from the session.
    const auto expected = qor::tools::Expected(*session, before, runs);

    std::vector<qor::standin::StatementRecord> ran;
    // Set after the snapshots, so their queries stay out of the printed list.
    session->SetStatementObserver([&](const qor::standin::StatementRecord& r) { ran.push_back(r); });
    int32_t status = 0;
    std::string szErrorString;
    const char* failedRegime = "";
    {
        qor::standin::HostUnitOfWork unit(*session);
        for (const auto& run : runs) {
            qor::ValueArray rates{0, {qor::Value(run.newRates[0]), qor::Value(run.newRates[1]), qor::Value(run.newRates[2])}};
            status = qor::engine::ExecuteTaxTransfer(qor::Value(std::move(rates)), run.oldCat, run.toOldCat,
                                                     unit.pLockedObj(), szErrorString);
            if (status != 0) {
                failedRegime = run.word;
                // The next regime is not tried, and End receives the failing status, so an earlier
                // regime's changes are rolled back too.
                break;
            }
        }
        unit.End(status);
    }
    session->SetStatementObserver(nullptr);

    std::cout << "Statements run (" << ran.size() << "):\n";
    for (const auto& r : ran) {
        std::cout << "  [" << r.rowCount << " rows] " << r.sql;
        if (r.hasParameter) std::cout << "   -- ? = " << r.parameter;
        if (r.status != 0) std::cout << "\n    FAILED (" << r.status << "): " << r.error;
        std::cout << "\n";
    }
    if (status != 0) {
        std::cout << "Rolled back:" << szErrorString << failedRegime << " (" << status << ")\n";
        return 1;
    }
    std::cout << "Committed.\n";

    // A second connection reads the result, so the check does not rest on the session that made
    // the changes.
    auto fresh = qor::standin::StandinSession::Connect(session->config());
    qor::tools::PrintCounts(std::cout, countsBefore, qor::tools::CountRowsPerCategory(*fresh));
    const auto differences = qor::tools::Differences(expected, qor::tools::TakeSnapshot(*fresh));
    // The changes are already committed here; a difference affects the output and the exit code
    // but undoes nothing.
    if (!differences.empty()) {
        std::cout << "The rows did not change as they should:\n";
        for (const auto& d : differences) std::cout << "  " << d << "\n";
        return 1;
    }
    std::cout << "Every row changed as it should.\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "sample_changeover: " << e.what() << "\n";
        return 1;
    }
}
