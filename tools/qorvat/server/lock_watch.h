// Whether the run's statement waits for a row lock, asked of the server on a
// connection of its own: MariaDB lists each transaction's state. Elsewhere,
// or where the server will not say, it never claims a wait.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "standin/standin_config.h"
#include "standin/standin_session.h"

namespace qor::qorvat {

class LockWatch {
public:
    // session: the run's, whose server thread is watched; config: how to reach it again.
    LockWatch(standin::StandinSession& session, standin::StandinConfig config);

    // From the progress line's thread only.
    bool Waits();

private:
    standin::StandinConfig config_;
    std::optional<long long> thread_;
    std::shared_ptr<standin::StandinSession> watcher_;
    bool broken_ = false;
};

}  // namespace qor::qorvat
