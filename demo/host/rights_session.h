// The host session as the demo host hands it to the add-in: every operation
// goes to the stand-in's session, except the two answers about the user,
// which the host's window lets the user switch to see the add-in refuse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/host_model.h"

namespace qor::demo {

struct UserRights {
    int32_t sessionLevel = 503;
    bool administrator = true;
};

class RightsSession : public HostSession {
public:
    RightsSession(std::shared_ptr<HostSession> inner, UserRights rights)
        : inner_(std::move(inner)), rights_(rights) {}

    int32_t SessionLevel() override { return rights_.sessionLevel; }
    // The host's boolean: -1 true, 0 false.
    int16_t IsAdmin() override { return rights_.administrator ? -1 : 0; }
    int32_t DatabaseKind() override { return inner_->DatabaseKind(); }
    std::shared_ptr<HostDataSet> OpenDataSet(const std::string& entity, const std::string& reserved1,
                                             const std::string& filter, const std::string& reserved2) override {
        return inner_->OpenDataSet(entity, reserved1, filter, reserved2);
    }
    std::shared_ptr<HostDataSet> OpenQuery(const std::string& selectText, const Value& reserved) override {
        return inner_->OpenQuery(selectText, reserved);
    }
    std::shared_ptr<HostDictionary> Dictionary() override { return inner_->Dictionary(); }
    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override {
        return inner_->ExecuteSql(sql, parameters, outValue);
    }

private:
    std::shared_ptr<HostSession> inner_;
    UserRights rights_;
};

}  // namespace qor::demo
