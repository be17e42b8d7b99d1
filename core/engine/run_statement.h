// Every engine statement goes through the unit of work's object the same way.
#pragma once

#include <string>

#include "host/host_model.h"

namespace qor::engine {

// Runs sql with the given parameters (null or a one-element array); the
// host's out value is zeroed first and never read back.
inline int32_t RunStatement(HostBusinessObject& pLockedObj, const std::string& sql, const Value& parameters = Value::null()) {
    int32_t unused = 0;
    return pLockedObj.ExecuteSql(sql, parameters, unused);
}

}  // namespace qor::engine
