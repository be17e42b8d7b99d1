// One Execute click's unit of work: the host objects it holds from opening
// to the end of the click, the worker clsMain bound to it, and how a run is
// ended (commit and success, or roll-back and the failing table's text).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "component/component.h"
#include "component/worker_port.h"
#include "host/host_model.h"
#include "ui/busy_scope.h"
#include "ui/message_box.h"

namespace qor::dialogs {

inline constexpr const char* kUnitOfWorkEntity = "IntRate";
inline constexpr const char* kUnitOfWorkFilter = "1 = 0";
inline constexpr const char* kNormalRegimeWord = "κανονική.";
inline constexpr const char* kReducedRegimeWord = "μειωμένη.";
inline constexpr const char* kRunTitle = "Αλλαγή Συντελεστών ΦΠΑ";
inline constexpr const char* kRunSucceeded = "Η μετατροπή ολοκληρώθηκε επιτυχώς";

// Declared in the handler before the first host call, so that whatever was
// obtained is released when the handler ends, in the order the host needs:
// error context, pLockedObj, data set, business object, worker, locked set.
// From its declaration the form is busy, until the run's first message.
class UnitOfWork {
public:
    UnitOfWork() = default;
    explicit UnitOfWork(ui::Form& form) : busy(form) {}
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;
    ~UnitOfWork() { Release(); }

    void Release();

    std::string szErrorString;
    std::shared_ptr<HostDataSet> dataSet;
    std::shared_ptr<HostBusinessObject> businessObject;
    std::shared_ptr<HostIterator> lockedSet;
    std::shared_ptr<HostBusinessObject> pLockedObj;
    std::unique_ptr<EngineMethods> worker;
    // Set once CommitWork or RollbackWork has been asked for: the unit is
    // then the host's again, and must not be rolled back a second time.
    bool ended = false;
    ui::BusyScope busy;
};

// Opens the unit on the dialog's session, filling unit step by step: a
// failure the host raises leaves what was obtained so far in it. The worker
// comes last, from workers, bound to the locked object's session.
void OpenUnitOfWork(Component& component, WorkerFactory& workers, HostSession& session, UnitOfWork& unit);

// The dialog's session; a dialog shown before its session was set fails as
// the host's objects would, at the first use.
HostSession& RequireSession(const std::shared_ptr<HostSession>& session);

// The failed run's message: context, " (", status, ")"; OK, no icon, the
// application title.
void ShowExecutionError(ui::MessageBoxPort& messages, int32_t status, const std::string& errorContext);

// Status 0: commit, then afterCommit (if any), then the success message.
// Otherwise: the worker is released, the regime word appended to the error
// context, the unit rolled back and the failure shown.
void CloseUnitOfWork(UnitOfWork& unit, int32_t status, const std::string& regimeWord, ui::MessageBoxPort& messages,
                     const std::function<void()>& afterCommit = {});

// A failure raised (not returned as a status) while the unit was open: the
// unit is rolled back when its locked set exists and was not ended, and the
// user reads the failure's description.
void AbandonUnitOfWork(UnitOfWork& unit, const std::string& description, ui::MessageBoxPort& messages);

}  // namespace qor::dialogs
