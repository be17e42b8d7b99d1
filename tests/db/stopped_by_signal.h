// qorvat stopped by a signal while one of its statements waits for a row
// that another session holds, as Ctrl+C or a service manager stops it in
// the middle of a unit of work.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "qorvat_process_support.h"
#include "standin/host_unit_of_work.h"
#include "standin/standin_session.h"

namespace qor::dbtest {

struct StopCase {
    const char* name;
    int signal;
    int exitCode;
    const char* word;  // how the record's detail names the signal
};

void PrintTo(const StopCase& c, std::ostream* os);

// Ctrl+C and a service manager's stop, with the exit codes a shell expects.
extern const StopCase kStopCases[2];
std::string StopCaseName(const ::testing::TestParamInfo<StopCase>& info);

// Whether a statement that starts with statementStart runs on the server
// now, waiting for a lock included.
bool RunsOnTheServer(standin::StandinSession& session, const std::string& statementStart);

// Waits until a statement starting with statementStart waits on the server,
// sends the case's signal, and checks that qorvat then ends of itself with
// the case's exit code; the held row is given up once it has ended.
void StopWhileItWaits(ChildProcess& qorvat, const std::string& statementStart, const StopCase& stop,
                      const std::function<std::shared_ptr<standin::StandinSession>()>& connect,
                      std::optional<standin::HostUnitOfWork>& held);

// The record of a stopped unit of work: interrupted, no status, and a detail
// that names the signal and the rollback.
void ExpectInterruptedRecord(const JsonValue& record, const StopCase& stop);

}  // namespace qor::dbtest
