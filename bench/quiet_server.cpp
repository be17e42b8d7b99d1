/*
 * Saves three global flushing settings, raises the server's writing speed and sets its dirty page
 * limit to zero, then polls two counters until both are zero or the time is up. The saved values
 * are put back on either outcome. Each step is a client run with a connection of its own, which is
 * why the settings are changed globally and kept here as text in between.
 */
#include "bench/quiet_server.h"

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "bench/mariadb_client.h"

namespace qor::tools {
namespace {

// Dirty pages and the purge's backlog, as two numbers on one line.
constexpr const char* kBacklog =
    "select (select variable_value from information_schema.global_status "
    "where variable_name = 'INNODB_BUFFER_POOL_PAGES_DIRTY'), "
    "(select variable_value from information_schema.global_status "
    "where variable_name = 'INNODB_HISTORY_LIST_LENGTH');\n";

}  // namespace

void WaitForQuietServer(const std::string& socket) {
    std::istringstream saved(RunClientScript(
        socket, "select @@innodb_max_dirty_pages_pct, @@innodb_io_capacity_max, @@innodb_io_capacity;\n"));
    std::string dirtyPct, capacityMax, capacity;
    if (!(saved >> dirtyPct >> capacityMax >> capacity))
        throw std::runtime_error("cannot read the server's flushing settings");
    // The maximum first: the server refuses a capacity above it.
    RunClientScript(socket,
                    "set global innodb_io_capacity_max = 100000;\n"
                    "set global innodb_io_capacity = 100000;\n"
                    "set global innodb_max_dirty_pages_pct = 0;\n");
    // Goes down in the opposite order to the raising: the capacity drops before its maximum, so
    // that it is not above the maximum on the way.
    const auto restore = [&] {
        RunClientScript(socket, "set global innodb_max_dirty_pages_pct = " + dirtyPct +
                                    ";\nset global innodb_io_capacity = " + capacity +
                                    ";\nset global innodb_io_capacity_max = " + capacityMax + ";\n");
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        std::istringstream backlog(RunClientScript(socket, kBacklog));
        // If the client prints nothing, both stay at -1, which does not count as rest, and the
        // polling goes on.
        long long dirty = -1, history = -1;
        backlog >> dirty >> history;
        if (dirty == 0 && history == 0) break;
        // Tested after a reading, so there is at least one, and the error reports the latest
        // counts.
        if (std::chrono::steady_clock::now() > deadline) {
            restore();
            throw std::runtime_error("the server did not come to rest: " + std::to_string(dirty) +
                                     " dirty pages, a purge backlog of " + std::to_string(history));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    restore();
}

}  // namespace qor::tools
