// Re-labels tax-category codes in every table that carries them: in each
// table the rows of oldCat move to toOldCat, then the rows of newCat move to
// toNewCat. Runs inside the caller's unit of work.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_model.h"

namespace qor::engine {

struct SwitchCodes {
    int16_t newCat;
    int16_t toNewCat;
    int16_t oldCat;
    int16_t toOldCat;
};

// The status of the first statement that failed, 0 when all ran, or
// kStatusRefusedInput (nothing run) for codes below 0 or a toOldCat equal to
// newCat while newCat differs from oldCat. szErrorString names the table.
int32_t ExecuteSwitch(const SwitchCodes& codes, HostBusinessObject& pLockedObj, std::string& szErrorString);

// One table: both statements, the first one's failure stopping the second.
int32_t SwitchTableCategory(const SwitchCodes& codes, const std::string& table, const std::string& column,
                            HostBusinessObject& pLockedObj);

}  // namespace qor::engine
