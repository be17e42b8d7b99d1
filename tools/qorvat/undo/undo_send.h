// The undo's statements sent inside its unit of work, each held to the rows
// it names.
#pragma once

#include "host/host_model.h"
#include "server/database_target.h"
#include "server/stop_point.h"
#include "procedure/progress.h"
#include "standin/standin_session.h"
#include "undo/undo_plan.h"
#include "undo/undo_report.h"

namespace qor::qorvat::undo {

// The statements, in order, inside the unit of work; each must touch the
// rows it names and no other. False, with e.failed said, at the first that
// does not. A request to stop raises after the statement it cancelled.
bool Send(const UndoPlan& plan, HostBusinessObject& pLockedObj, standin::StandinSession& session, UndoExecution& e,
          const Target& target, StopPoint& stop, Progress& progress);

}  // namespace qor::qorvat::undo
