/*
 * Describes the restore dialog's window as plain data: labels, frames, three combo boxes and two
 * buttons. RestoreDialog passes the result to the platform's form factory and later finds the
 * combo boxes by name, so a name changed here must also change in its constants.
 */
#include "dialogs/restore_layout.h"

#include "dialogs/layout_builders.h"

namespace qor::dialogs {
namespace {

// Tells the user that the new rates end up under the normal category and the old ones under the
// category chosen in the third list.
constexpr const char* kExplainNormal =
    "Με τη διαδικασία αυτή, οι νέοι συντελεστές ΦΠΑ θα αντιστοιχιστούν με την Φορ.Κατηγορία Συν/νου: Κανονική , ενώ "
    "οι παλιοί θα αντιστοιχιστούν με τη Φορ.Κατηγορία που θα επιλέξετε στο σχετικό πεδίο (Φορολογική κατηγορία "
    "παλιών συντελεστών). Παρακάτω, δηλώστε τις Φορ.Κατηγορίες Συν/νου με τις οποίες έχετε συνδέσει στην εγκατάστασή "
    "σας, τους παλιούς και νέους συντελεστές,προκειμένου να γίνει η αλλαγή.";

// Tells the user to choose another old-rates category when repeating the run for the reduced
// regime; with the same one, the old rows of both regimes would end up under a single code.
constexpr const char* kExplainReduced =
    "Η διαδικασία μπορεί να επαναληφθεί και για τη μειωμένη φορολογική κατηγορία όπου οι νέοι συντελεστές ΦΠΑ θα "
    "αντιστοιχιστούν με την Φορ.Κατηγορία Συν/νου: Μειωμένη , ενώ οι παλιοί θα αντιστοιχιστούν με τη νέα Φορολογική "
    "κατηγορία παλιών συντελεστών που επιλέξετε και η οποία πρέπει να είναι διαφορετική αυτής που χρησιμοποιήθηκε για "
    "την αντιστοίχιση της Κανονικής φορολογικής κατηγορίας.";

}  // namespace

ui::FormSpec RestoreDialogLayout() {
    using ui::ControlKind;
    using namespace layout;
    // The number after a Focusable's place is its focus position: Execute 0, the closing button 1,
    // then the three lists 2 to 4.
    ui::FormSpec form;
    form.name = kRestoreFormName;
    form.caption = "Επαναφορά Κατηγοριών Συντελεστών ΦΠΑ";
    // Places read as left, top, width, height. IDC_NEW_NORMAL names Frame1 as its parent, so its
    // place counts from that frame: top 3480 + 360 = 3840, level with IDC_OLD_NORMAL, which is
    // placed on the form itself.
    form.place = {3855, 3195, 7620, 6420};
    form.start = ui::StartPosition::Stored;
    // Frames come before the combo boxes that sit in front of them.
    form.controls = {
        Label("Label4", kExplainNormal, {240, 240, 7095, 1335}, "", true),
        Label("Label5", kExplainReduced, {240, 1560, 7095, 1335}, "", true),
        Label("Label1", "Νέοι Συντελεστές ", {2400, 3240, 1455, 255}),
        Label("Label2", "Παλιοί Συντελεστές ", {4800, 3240, 1695, 255}),
        Label("Label3", "Κατηγ.Συν/νου", {480, 3840, 1215, 255}),
        Frame("Frame1", "", {1800, 3480, 4935, 975}),
        Focusable("IDC_NEW_NORMAL", ControlKind::ComboBox, "", {240, 360, 1815, 315}, 2, "Frame1"),
        Frame("Frame2", "", {4200, 3480, 2535, 975}),
        Focusable("IDC_OLD_NORMAL", ControlKind::ComboBox, "", {4560, 3840, 1815, 315}, 3),
        Frame("Frame3", "Φορολογική κατηγορία παλιών συντελεστών", {1800, 4560, 4935, 855}),
        Focusable("IDC_TRANSIT", ControlKind::ComboBox, "", {3360, 4920, 1815, 315}, 4),
        Focusable("ID_EXECUTE", ControlKind::Button, "Εκτέλεση", {2400, 5760, 1335, 435}, 0),
        Focusable("ID_CANCEL", ControlKind::Button, "Τέλος", {3840, 5760, 1215, 435}, 1),
    };
    return form;
}

}  // namespace qor::dialogs
