/*
 * Takes the host's calls into the add-in. The three entry methods follow one path: keep the
 * session, check the user's rights, note the session level that check read, and only then hand the
 * session on to the dialog step; a refusal returns 0 before that step. The two engine methods stay
 * outside this path: they forward their arguments to the engine and give its status back to the
 * caller.
 */
#include "addin/clsMain.h"

#include "addin/rights_check.h"
#include "engine/category_switch.h"
#include "engine/tax_transfer.h"
#include "items/item_selection.h"

namespace qor {
namespace {

// A null session fails at its first use, as the host's own objects would.
HostSession& Require(const std::shared_ptr<HostSession>& session) {
    if (!session) throw HostFailure("Object variable not set: the session is missing");
    return *session;
}

}  // namespace

int32_t clsMain::ERPDoActions(std::shared_ptr<HostSession> pSession) {
    m_Session = pSession;
    const RightsVerdict rights = CheckRights(Require(m_Session), RightsRule::AdministratorOnly, component_.messages());
    // Under this rule the level is not read, so this stores none and clears what an earlier entry
    // method left in the component.
    component_.SetEntrySessionLevel(rights.sessionLevel);
    if (!rights) return 0;
    SessionDialog& dialog = component_.RestoreDialog();
    dialog.SetUISession(std::move(pSession));
    dialog.ShowModal();
    return 0;
}

int32_t clsMain::NewVATApply(std::shared_ptr<HostSession> pSession) {
    m_Session = pSession;
    const RightsVerdict rights =
        CheckRights(Require(m_Session), RightsRule::LevelThenAdministrator, component_.messages());
    component_.SetEntrySessionLevel(rights.sessionLevel);
    if (!rights) return 0;
    SessionDialog& dialog = component_.NewVatDialog();
    dialog.SetUISession(std::move(pSession));
    dialog.ShowModal();
    return 0;
}

int32_t clsMain::UpdateVATCateg(std::shared_ptr<HostSession> pSession, std::shared_ptr<HostIterator> pIter,
                                std::shared_ptr<HostBusinessObject> /*pObject: accepted, never used*/) {
    m_Session = pSession;
    const RightsVerdict rights =
        CheckRights(Require(m_Session), RightsRule::LevelThenAdministrator, component_.messages());
    component_.SetEntrySessionLevel(rights.sessionLevel);
    if (!rights) return 0;
    if (!pIter) throw HostFailure("Object variable not set: the iterator is missing");
    // The session goes in twice: by reference through m_Session, and as the pointer moved out of
    // the parameter. Taking the reference from pSession instead could read it after the move,
    // since C++ does not fix the order in which arguments are evaluated.
    items::CheckSelectionAndShowDialog(component_, *m_Session, std::move(pSession), *pIter);
    return 0;
}

int32_t clsMain::ExecuteSwitch(int16_t& newCat, int16_t& toNewCat, int16_t& oldCat, int16_t& toOldCat,
                               HostBusinessObject& pLockedObj, std::string& szErrorString) {
    return engine::ExecuteSwitch(engine::SwitchCodes{newCat, toNewCat, oldCat, toOldCat}, pLockedObj, szErrorString);
}

int32_t clsMain::ExecuteTaxTransfer(const Value& NewVatPercArr, int16_t& oldCat, int16_t& toOldCat,
                                    HostBusinessObject& pLockedObj, std::string& szErrorString) {
    return engine::ExecuteTaxTransfer(NewVatPercArr, oldCat, toOldCat, pLockedObj, szErrorString);
}

}  // namespace qor
