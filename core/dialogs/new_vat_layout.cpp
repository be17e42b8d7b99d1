/*
 * Builds the control table of the new VAT rates dialog: two explanatory labels, a frame of rate
 * boxes for each regime, two frames of category lists, and the buttons. Controls are tied to their
 * frame by its name, and their places count from that frame's corner. The dialog's code and its
 * event handlers find controls by these same names, so a rename has to be made on both sides.
 */
#include "dialogs/new_vat_layout.h"

#include "dialogs/layout_builders.h"

namespace qor::dialogs {
namespace {

constexpr const char* kExplainNewRates =
    "Με τη διαδικασία αυτή, οι νέοι συντελεστές ΦΠΑ Κανονικού και Μειωμένου καθεστώτος, θα αντιστοιχιστούν με την "
    "Φορ.Κατηγορία Συν/νου που χρησιμοποιείτε ήδη και πρέπει να ορίσετε στα σχετικά πεδία των υφιστάμενων περιοχών.";
constexpr const char* kExplainOldRates =
    "Οι αντίστοιχοι παλιοί συντελεστές θα αντιστοιχιστούν με τη Φορ.Κατηγορία που θα επιλέξετε στα σχετικά πεδία των "
    "νέων περιοχών.";

// Rows are 360 twips apart. The last box ends at 1200 + 315 = 1515, inside the frame's height of
// 1695.
constexpr int kRowTops[] = {480, 840, 1200};
constexpr const char* kRowCaptions[] = {"Υψηλός", "Χαμηλός", "Υπερ-μειωμένος"};

// One rate frame: three rows of a label and its box.
void AddRateRows(std::vector<ui::ControlSpec>& controls, const char* frame, const char* const boxes[3],
                 const char* const labels[3], int boxLeft, int firstTabOrder) {
    // The boxes get consecutive tab orders from firstTabOrder, so the focus moves down the frame:
    // 0 to 2 for the normal regime, 3 to 5 for the reduced one.
    for (int row = 0; row < 3; ++row) {
        const int top = kRowTops[row];
        // A label 255 high, set 30 below the top of a box 315 high, is centred on it. The width
        // leaves a gap of 105 before the box: with boxLeft 1920 it is 1575, and 240 + 1575 ends at
        // 1815.
        controls.push_back(layout::Label(labels[row], kRowCaptions[row], {240, top + 30, boxLeft - 345, 255}, frame));
        controls.push_back(layout::Focusable(boxes[row], ui::ControlKind::TextBox, "", {boxLeft, top, 735, 315},
                                             firstTabOrder + row, frame));
    }
}

}  // namespace

ui::FormSpec NewVatDialogLayout() {
    using ui::ControlKind;
    using namespace layout;
    ui::FormSpec form;
    form.name = kNewVatFormName;
    form.caption = "Διαδικασία εφαρμογής νέων Συντελεστών ΦΠΑ";
    form.place = {0, 0, 8760, 6270};
    form.start = ui::StartPosition::SystemDefault;

    std::vector<ui::ControlSpec>& c = form.controls;
    c.push_back(Label("LabelNewRates", kExplainNewRates, {120, 240, 8415, 735}, "", true));
    c.push_back(Label("LabelOldRates", kExplainOldRates, {120, 960, 8415, 495}, "", true));

    c.push_back(Frame("FrameNormalRates", "Νέοι συντελεστές ΦΠΑ - Κανονικό καθεστώς", {120, 1560, 4215, 1695}));
    // The order must match kRowCaptions, since a box gets its caption by position alone. The label
    // names below follow the same order.
    const char* const normalBoxes[] = {"TxtNewVatNormalHigh", "TxtNewVatNormalLow", "TxtNewVATNormalVLow"};
    const char* const normalLabels[] = {"LabelNormalHigh", "LabelNormalLow", "LabelNormalVLow"};
    AddRateRows(c, "FrameNormalRates", normalBoxes, normalLabels, 1920, 0);

    // The right edge, 4320 + 4215 = 8535, lines up with that of the labels above, 120 + 8415, and
    // of the cancel button, 7320 + 1215.
    c.push_back(Frame("FrameReducedRates", "Νέοι συντελεστές ΦΠΑ - Μειωμένο καθεστώς", {4320, 1560, 4215, 1695}));
    const char* const reducedBoxes[] = {"TxtNewVatRedHigh", "TxtNewVatRedLow", "TxtNewVatRedVLow"};
    const char* const reducedLabels[] = {"LabelRedHigh", "LabelRedLow", "LabelRedVLow"};
    AddRateRows(c, "FrameReducedRates", reducedBoxes, reducedLabels, 1800, 3);

    c.push_back(Frame("FrameExisting", "Υφιστάμενες Περιοχές Κατηγ.Συν/νου", {120, 3480, 4215, 1815}));
    c.push_back(Label("LabelOldNormal", "Υφιστάμενη περιοχή Κανονικού καθεστώτος", {240, 330, 1815, 615}, "FrameExisting"));
    // Tab orders 10 and 11 put the existing-category lists last: the focus goes from the rate
    // boxes (0 to 5) to the old-rates lists (6 and 7), then the buttons (8 and 9), and only then
    // here.
    c.push_back(Focusable("IDC_OLD_NORMAL", ControlKind::ComboBox, "", {2160, 480, 1815, 315}, 10, "FrameExisting"));
    c.push_back(Line("LineExisting", {120, 960, 3975, 0}, "FrameExisting"));
    c.push_back(Label("LabelOldReduced", "Υφιστάμενη περιοχή Μειωμένου καθεστώτος", {240, 1050, 1815, 615}, "FrameExisting"));
    c.push_back(Focusable("IDC_OLD_REDUCED", ControlKind::ComboBox, "", {2160, 1200, 1815, 315}, 11, "FrameExisting"));

    c.push_back(Frame("FrameOldRates", "Αντιγραφή υφιστάμενων συντελεστών ΦΠΑ σε", {4320, 3480, 4215, 1815}));
    c.push_back(Label("LabelNewNormal", "Νέα  περιοχή παλιών Συντελεστών Κανονικού καθεστώτος", {240, 330, 1935, 615},
                      "FrameOldRates"));
    c.push_back(Focusable("IDC_NEW_NORMAL", ControlKind::ComboBox, "", {2280, 480, 1815, 315}, 6, "FrameOldRates"));
    c.push_back(Line("LineOldRates", {120, 960, 3975, 0}, "FrameOldRates"));
    c.push_back(Label("LabelNewReduced", "Νέα  περιοχή παλιών Συντελεστών Μειωμένου καθεστώτος", {240, 1050, 1935, 615},
                      "FrameOldRates"));
    c.push_back(Focusable("IDC_NEW_REDUCED", ControlKind::ComboBox, "", {2280, 1200, 1815, 315}, 7, "FrameOldRates"));

    // RateChangeHandlers registers its click handlers under these two button names; with another
    // name the button would do nothing.
    c.push_back(Focusable("ID_EXECUTE", ControlKind::Button, "Εκτέλεση", {5880, 5400, 1335, 435}, 8));
    c.push_back(Focusable("ID_CANCEL", ControlKind::Button, "Τέλος", {7320, 5400, 1215, 435}, 9));
    return form;
}

}  // namespace qor::dialogs
