// The stand-in's session: the host's session object, which opens the data
// sets, the dictionary and the list's selection over its one connection.
#pragma once

#include <memory>
#include <string>

#include "host/host_model.h"
#include "standin/standin_config.h"
#include "standin/standin_session_base.h"

namespace qor::standin {

class StandinDataSet;

class StandinSession : public StandinSessionBase, public std::enable_shared_from_this<StandinSession> {
public:
    // Throws HostFailure with the driver's message when the connection cannot be made.
    static std::shared_ptr<StandinSession> Connect(StandinConfig config);

    // "select * from <entity> where <filter>"; a failing query throws HostFailure.
    std::shared_ptr<HostDataSet> OpenDataSet(const std::string& entity, const std::string& reserved1,
                                             const std::string& filter, const std::string& reserved2) override;
    // A failing query gives a data set whose Fetch returns non-zero.
    std::shared_ptr<HostDataSet> OpenQuery(const std::string& selectText, const Value& reserved) override;
    std::shared_ptr<HostDictionary> Dictionary() override;

    // The iterator over the records "selected in the host's list": the configured keys and count.
    std::shared_ptr<HostIterator> Selection();

    // Runs a query and reads its rows; throws HostFailure when it fails.
    std::shared_ptr<StandinDataSet> Query(const std::string& selectText);
    // The same with a whole number bound to the text's one '?'.
    std::shared_ptr<StandinDataSet> QueryWith(const std::string& selectText, int64_t parameter);

private:
    explicit StandinSession(StandinConfig config);
};

}  // namespace qor::standin
