/*
 * Opens, ends and releases the host objects of one run. OpenUnitOfWork fills the unit;
 * CloseUnitOfWork ends it by the worker's status, and AbandonUnitOfWork takes over when an
 * exception cuts the run short. The ended flag they share prevents a second roll-back.
 */
#include "dialogs/unit_of_work.h"

namespace qor::dialogs {

// The resets are spelled out because the members' own destruction, in reverse order of
// declaration, would drop the worker first and the data set last.
void UnitOfWork::Release() {
    szErrorString.clear();
    szErrorString.shrink_to_fit();
    pLockedObj.reset();
    dataSet.reset();
    businessObject.reset();
    worker.reset();
    lockedSet.reset();
}

void OpenUnitOfWork(Component& component, WorkerFactory& workers, HostSession& session, UnitOfWork& unit) {
    // The filter matches no row: the data set serves as the way to a business object and its
    // locked set, not to read rates.
    unit.dataSet = session.OpenDataSet(kUnitOfWorkEntity, "", kUnitOfWorkFilter, "");
    if (!unit.dataSet) throw HostFailure("the host gave no data set for " + std::string(kUnitOfWorkEntity));
    unit.businessObject = unit.dataSet->BusinessObject();
    if (!unit.businessObject) throw HostFailure("the host gave no business object for " + std::string(kUnitOfWorkEntity));
    unit.lockedSet = unit.businessObject->OpenLockedSet();
    if (!unit.lockedSet) throw HostFailure("the host opened no locked set");
    unit.pLockedObj = unit.lockedSet->BusinessObject();
    if (!unit.pLockedObj) throw HostFailure("the locked set has no business object");
    unit.worker = workers.CreateWorker(component, unit.pLockedObj->Session());
}

void ShowExecutionError(ui::MessageBoxPort& messages, int32_t status, const std::string& errorContext) {
    messages.Show(ui::Message{errorContext + " (" + std::to_string(status) + ")", std::nullopt, ui::Buttons::Ok,
                              ui::Icon::None});
}

void CloseUnitOfWork(UnitOfWork& unit, int32_t status, const std::string& regimeWord, ui::MessageBoxPort& messages,
                     const std::function<void()>& afterCommit) {
    if (status == 0) {
        unit.lockedSet->CommitWork();
        // Set after CommitWork has returned, so a commit that throws is still rolled back by
        // AbandonUnitOfWork.
        unit.ended = true;
        unit.busy.End();
        if (afterCommit) afterCommit();
        messages.Show(ui::Message{kRunSucceeded, std::string(kRunTitle), ui::Buttons::Ok, ui::Icon::None});
        return;
    }
    unit.worker.reset();
    unit.szErrorString += regimeWord;
    // Set before the call, unlike on the commit path, so a roll-back that throws is not tried
    // again.
    unit.ended = true;
    unit.lockedSet->RollbackWork();
    unit.busy.End();
    ShowExecutionError(messages, status, unit.szErrorString);
}

void AbandonUnitOfWork(UnitOfWork& unit, const std::string& description, ui::MessageBoxPort& messages) {
    std::string outcome;
    // Without a locked set the user reads that nothing was changed. When the unit had already
    // ended, outcome stays empty and the message carries the failure alone.
    if (unit.lockedSet && !unit.ended) {
        unit.ended = true;
        try {
            unit.lockedSet->RollbackWork();
            outcome = "Οι αλλαγές της εκτέλεσης αναιρέθηκαν.";
        } catch (const std::exception& failure) {
            outcome = "Η αναίρεση των αλλαγών απέτυχε επίσης: " + std::string(failure.what());
        }
    } else if (!unit.lockedSet) {
        outcome = "Δεν έγινε καμία αλλαγή στη βάση δεδομένων.";
    }
    unit.busy.End();
    std::string text = "Η εκτέλεση διακόπηκε από σφάλμα της εφαρμογής: " + description;
    if (!outcome.empty()) text += "\r\n" + outcome;
    messages.Show(ui::Message{text, std::nullopt, ui::Buttons::Ok, ui::Icon::Stop});
}

HostSession& RequireSession(const std::shared_ptr<HostSession>& session) {
    if (!session) throw HostFailure("δεν έχει οριστεί η σύνδεση με την εφαρμογή");
    return *session;
}

}  // namespace qor::dialogs
