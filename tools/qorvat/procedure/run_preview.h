// What a run will do, read from the books before its unit of work opens: the
// text shown before the question, and what is refused before any statement
// because the statements could only fail or change nothing (an old-rates
// category that already holds rates, keys that match no item).
#pragma once

#include <optional>
#include <string>

#include "base/invocation.h"
#include "procedure/category_names.h"
#include "procedure/procedures.h"
#include "standin/standin_session.h"

namespace qor::qorvat {

struct RunPreview {
    // Lines, each ending in a line break; the texts from outside escaped.
    std::string what;
    // Non-empty: the run is refused, and this says why.
    std::string refusal;
    // The chosen categories that the host's lists do not name, said again
    // by the question; empty when all have their names.
    std::string unnamed;
};

// Only reads; a read that fails throws the driver's failure.
RunPreview PreviewRun(const Invocation& inv, const std::optional<TransferPlan>& plan, const CategoryNames& names,
                      standin::StandinSession& session);

}  // namespace qor::qorvat
