// The three procedures as the dialogs run them, on whatever host they are
// given: the stand-in over ODBC inside a unit of work, or the offline host.
// Each one reports its outcome with the dialogs' own texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/invocation.h"
#include "host/host_model.h"
#include "procedure/category_names.h"
#include "procedure/statement_log.h"
#include "server/server_kind.h"
#include "settings/settings_file.h"

namespace qor::qorvat {

enum class Verdict { Success, Refused, Failed };

struct Outcome {
    Verdict verdict = Verdict::Success;
    int32_t status = 0;
    // The text the dialog would show: its success text, or the failure's.
    std::string message;
};

// Input refused before anything is opened, with the dialog's text.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RegimePlan {
    const char* name;  // "normal", "reduced"
    const char* word;  // the regime word of the failure text
    int16_t oldCat = 0;
    std::optional<int16_t> toOldCat;
    settings::RateArray rates{};
    // A regime with no rate given is left alone, as the dialog leaves it.
    bool runs = false;
};

struct TransferPlan {
    std::array<RegimePlan, 2> regimes;
};

// The rates of each regime: the texts given on the line, else the settings
// file's defaults (when defaults is set), judged by the rate-box rules.
// Throws Refused with the dialog's texts.
TransferPlan PrepareTransfer(const TransferInput& input, const std::optional<std::array<settings::RateArray, 2>>& defaults);

Outcome RunSwitch(const SwitchInput& input, HostBusinessObject& pLockedObj);
Outcome RunTransfer(const TransferPlan& plan, HostBusinessObject& pLockedObj);
// The current category is read as the item check reads it (the reads go to
// the journal); inside the caller's unit of work the keys the update will
// take are read under a lock for kind's server, then the update runs through
// the session, its row count is held against those keys, and its entry in
// the journal carries them.
Outcome RunItems(const ItemsInput& input, HostSession& session, StatementLog& journal, ServerKind kind);

// One line naming the inputs, for the output and the log: each category by
// its code and, where the host's list has it, its name.
std::string DescribeSwitch(const SwitchInput& input, const CategoryNames& names = {});
std::string DescribeTransfer(const TransferPlan& plan, const CategoryNames& names = {});
std::string DescribeItems(const ItemsInput& input, const CategoryNames& names = {});

}  // namespace qor::qorvat
