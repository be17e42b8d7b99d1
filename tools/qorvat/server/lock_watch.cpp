#include "server/lock_watch.h"

#include "standin/standin_data_set.h"

namespace qor::qorvat {

LockWatch::LockWatch(standin::StandinSession& session, standin::StandinConfig config) : config_(std::move(config)) {
    try {
        const auto rows = session.Query("select connection_id() from dual")->rows();
        if (!rows.empty() && !rows[0].empty() && rows[0][0].isNumber()) thread_ = rows[0][0].asInteger();
    } catch (const std::exception&) {
        // A server without it: the line shows the time alone.
    }
}

bool LockWatch::Waits() {
    if (!thread_ || broken_) return false;
    try {
        if (!watcher_) watcher_ = standin::StandinSession::Connect(config_);
        const auto rows = watcher_
                              ->Query("select count(*) from information_schema.INNODB_TRX where trx_mysql_thread_id = " +
                                      std::to_string(*thread_) + " and trx_state = 'LOCK WAIT'")
                              ->rows();
        return !rows.empty() && !rows[0].empty() && rows[0][0].isNumber() && rows[0][0].asInteger() > 0;
    } catch (const std::exception&) {
        // No right to the list, or no list: say nothing rather than guess.
        broken_ = true;
        return false;
    }
}

}  // namespace qor::qorvat
