// A run that the database tier kills in its middle. It connects, says which
// server connection it holds, and runs a procedure in one unit of work the
// way the dialogs do; with a statement named, it stops for good right after
// that statement has run, with the unit still open, and waits to be killed.
// If it ever finishes, it says so, and the test that expected to kill it
// fails.
//
//   interrupted_run CONNECTION (transfer|switch) [SQL_START]
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "../engine_runs.h"
#include "standin/standin_data_set.h"
#include "standin/standin_session.h"

namespace {

int Run(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: interrupted_run CONNECTION (transfer|switch) [SQL_START]\n");
        return 2;
    }
    qor::standin::StandinConfig config;
    config.connection = argv[1];
    const std::string procedure = argv[2];
    const std::string pauseAfter = argc == 4 ? argv[3] : "";

    auto session = qor::standin::StandinSession::Connect(config);
    const auto id = session->Query("select connection_id() from dual")->rows().at(0).at(0).asInteger();
    std::printf("connection %lld\n", static_cast<long long>(id));
    std::fflush(stdout);

    if (!pauseAfter.empty()) {
        session->SetStatementObserver([&](const qor::standin::StatementRecord& r) {
            if (r.status != 0 || r.sql.rfind(pauseAfter, 0) != 0) return;
            std::printf("paused after %s\n", r.sql.c_str());
            std::fflush(stdout);
            for (;;) pause();
        });
    }
    const qor::dbtest::RunOutcome outcome =
        procedure == "switch" ? qor::dbtest::RunSwitch(*session, {5, 0, 0, 10})
                              : qor::dbtest::RunTransfers(*session, {qor::dbtest::kNormal, qor::dbtest::kReduced});
    std::printf("finished %d\n", static_cast<int>(outcome.status));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "interrupted_run: %s\n", e.what());
        return 1;
    }
}
