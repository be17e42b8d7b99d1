/*
 * Shows the VAT category the selected items share and moves them to another one with a single
 * update. The constructor ties the load, activate and click handlers to a form built from the
 * layout. Loading fills both lists from the host, activation marks the current entry, and the
 * click checks the choice, runs the statement and reports the outcome. UISession, SelectedPKs and
 * CurrVATCateg must be set before ShowModal, since the handlers read them.
 */
#include "items/item_vat_dialog.h"

#include <exception>
#include <optional>

#include "dialogs/run_inputs.h"
#include "dialogs/value_list.h"
#include "ui/busy_scope.h"
#include "items/item_messages.h"
#include "items/item_statements.h"
#include "journal/run_recorder.h"

namespace qor::items {
namespace {

using message::kChooseAnother;
using message::kDone;
using message::kUpdateFailed;
const char* const kLoadFailed = "Πρόβλημα κατά την ανάγνωση των κατηγοριών ΦΠΑ από την εφαρμογή.";
// A raised failure may come after the host ran the update: the message
// claims nothing about the rows, and sends the user to look at them.
const char* const kRunFailed = "Η μεταβολή της κατηγορίας ΦΠΑ απέτυχε λόγω σφάλματος της εφαρμογής. "
    "Ελέγξτε την κατηγορία ΦΠΑ των επιλεγμένων ειδών.";

// These names tie the layout to the handlers: Find and the click table look controls up by them.
const char* const kCurrentList = "cmbCurrVATCateg";
const char* const kNewList = "cmbNewVATCateg";
const char* const kChangeButton = "cmdVATCategChange";

// Throwing HostFailure sends a missing session through the same catch blocks, and so to the same
// messages, as a failing host.
HostSession& Require(const std::shared_ptr<HostSession>& session) {
    if (!session) throw HostFailure("Object variable not set: the session is missing");
    return *session;
}

// The default tabOrder of -1 keeps a control out of the focus order.
ui::ControlSpec Control(const char* name, ui::ControlKind kind, const char* caption, ui::Twips place,
                        const char* parent = "", int tabOrder = -1) {
    ui::ControlSpec control;
    control.name = name;
    control.kind = kind;
    control.caption = caption;
    control.place = place;
    control.parent = parent;
    control.tabOrder = tabOrder;
    return control;
}

}  // namespace

ui::FormSpec UpdateVATCategFrmSpec() {
    using ui::ControlKind;
    ui::FormSpec layout;
    layout.name = kItemFormName;
    layout.caption = "Μεταβολή κατηγορίας ΦΠΑ ειδών";
    layout.place = {0, 0, 4725, 2805};
    layout.start = ui::StartPosition::SystemDefault;

    ui::ControlSpec frame = Control("Frame3", ControlKind::Frame, "Κατηγορίες ΦΠΑ επιλεγμένων ειδών", {240, 120, 4215, 1695});

    ui::ControlSpec currentLabel = Control("Label1", ControlKind::Label, "Υφιστάμενη", {360, 510, 1215, 255}, "Frame3");
    currentLabel.rightAligned = true;

    // Shows the items' category only: disabled, and outside the focus order.
    ui::ControlSpec currentList = Control(kCurrentList, ControlKind::ComboBox, "", {1680, 480, 1935, 315}, "Frame3");
    currentList.enabled = false;

    ui::ControlSpec newLabel = Control("Label6", ControlKind::Label, "Νέα", {840, 1110, 735, 255}, "Frame3");
    newLabel.rightAligned = true;

    const ui::ControlSpec newList = Control(kNewList, ControlKind::ComboBox, "", {1680, 1080, 1935, 315}, "Frame3", 0);
    const ui::ControlSpec button =
        Control(kChangeButton, ControlKind::Button, "Μεταβολή κατηγορίας", {1395, 2040, 1935, 495}, "", 1);

    layout.controls = {frame, currentLabel, currentList, newLabel, newList, button};
    return layout;
}

// The handlers capture this, so the object must stay at its address for as long as the form can
// call them.
UpdateVATCategFrm::UpdateVATCategFrm(Component& component) : component_(component) {
    ui::FormHandlers handlers;
    handlers.load = [this] { Form_Load(); };
    handlers.activate = [this] { Form_Activate(); };
    handlers.click[kChangeButton] = [this] { cmdVATCategChange_Click(); };
    form_ = component_.platform().forms.Create(UpdateVATCategFrmSpec(), std::move(handlers));
}

void UpdateVATCategFrm::ShowModal() { form_->ShowModal(); }

void UpdateVATCategFrm::ReportFailure(ui::MessageBoxPort& messages, const char* what, const std::exception& failure) {
    messages.Show(
        ui::Message{std::string(what) + "\r\n" + failure.what(), std::nullopt, ui::Buttons::Ok, ui::Icon::Stop});
}

// If the first fill throws, the second never runs; the new list then has no entry to choose, and
// the click handler stops at its first check.
void UpdateVATCategFrm::Form_Load() {
    // A failing host leaves the lists as far as they got; the user can still
    // read the message and close the window.
    try {
        HostSession& session = Require(UISession);
        dialogs::FillFromValueList(session, kVatCategoryField, *form_, kCurrentList);
        dialogs::FillFromValueList(session, kVatCategoryField, *form_, kNewList);
    } catch (const std::exception& failure) {
        ReportFailure(component_.messages(), kLoadFailed, failure);
    }
}

void UpdateVATCategFrm::Form_Activate() {
    // A category beyond the list (a value list shorter than the codes in the
    // table) shows no entry; the button still compares with CurrVATCateg.
    ui::Control& current = form_->Find(kCurrentList);
    // With 5 entries, category 4 marks the last one, while 5 or a negative category gives -1.
    current.SetListIndex(CurrVATCateg >= 0 && CurrVATCateg < current.ListCount() ? CurrVATCateg : -1);
}

void UpdateVATCategFrm::cmdVATCategChange_Click() {
    // The list position serves as the category code: choosing the third entry writes vatctgr 2. An
    // index of -1 means no entry is selected.
    const int16_t chosen = form_->Find(kNewList).ListIndex();
    if (chosen == CurrVATCateg || chosen == -1) {
        component_.messages().Show(ui::Message{kChooseAnother, std::nullopt, ui::Buttons::Ok, ui::Icon::Stop});
        return;
    }

    // Created only after the choice has passed, so a refused click starts no run.
    journal::RunRecorder run(component_.platform().journal, component_.messages(), "UpdateVATCateg",
                             component_.EntrySessionLevel());
    ui::MessageBoxPort& messages = run.messages();
    // Keys "12,15" become a select over aa in (12,15), joined by union with the items of any
    // selected group; a key list that is already a SELECT just gets the union appended.
    const std::string keyStatement = KeyStatement(SelectedPKs);
    run.NoteInputs([&](journal::RunRecord& record) {
        record.categories = {dialogs::CategoryAt(*form_, kCurrentList, CurrVATCateg, "current"),
                             dialogs::ChosenCategory(*form_, kNewList, "new")};
        record.keys = SelectedPKs;
        record.keyStatement = keyStatement;
    });

    // Going from 1 to 2 gives "set vatctgr =2 where vatctgr=1", so group members in a different
    // category stay as they are.
    const std::string statement = UpdateStatement(chosen, CurrVATCateg, keyStatement);
    int32_t status = 0;
    try {
        // Scoped to the try block, so it has ended before any of the outcome messages opens.
        const ui::BusyScope busy(*form_);
        int32_t unused = 0;
        // The statement commits as it runs: its trace is written before it,
        // with the inputs (the statement itself is recorded as it is sent).
        run.Begin();
        // Failure arrives in two ways: an exception goes to the catch below, a non-zero status is
        // handled after it.
        status = Require(run.Recording(UISession)).ExecuteSql(statement, Value::null(), unused);
    } catch (const std::exception& failure) {
        run.Interrupted(failure.what());
        ReportFailure(messages, kRunFailed, failure);
        run.Write();
        return;
    }
    run.Finished(status);

    // The form stays open after a failure, so the user can choose again or close it.
    if (status != 0) {
        messages.Show(ui::Message{kUpdateFailed, std::nullopt, ui::Buttons::Ok, ui::Icon::Stop});
        run.Write();
        return;
    }
    messages.Show(ui::Message{kDone, std::nullopt, ui::Buttons::Ok, ui::Icon::Information});
    run.Write();
    // Only success closes the form, once the message is answered and the run written.
    form_->Unload();
}

std::unique_ptr<ItemVatDialog> MakeItemDialog(Component& component) {
    return std::make_unique<UpdateVATCategFrm>(component);
}

}  // namespace qor::items
