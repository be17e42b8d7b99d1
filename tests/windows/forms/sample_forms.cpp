/*
 * Builds fixed form descriptions and matching lists of names as plain data, creating no windows
 * itself. Small helpers fill one control spec at a time, and the form builders append these to a
 * form's control list and return the form by value. Controls are tied to their frame by name
 * through the parent string, and the rate box names come from one shared list, so the form and any
 * caller of that list agree on spelling and order. No state is kept between calls.
 */
#include "sample_forms.h"

namespace qor::win32::testing {

namespace {

// Leaving out the last two arguments gives an empty parent, used for controls placed directly on
// the form, and a tab order of -1, used here for labels, frames and lines that take no place in
// the numbered sequence.
ui::ControlSpec Make(std::string name, ui::ControlKind kind, std::string caption, ui::Twips place,
                     std::string parent = {}, int tabOrder = -1) {
    ui::ControlSpec c;
    c.name = std::move(name);
    c.kind = kind;
    c.caption = std::move(caption);
    c.place = place;
    c.parent = std::move(parent);
    c.tabOrder = tabOrder;
    return c;
}

// Passes no parent or tab order, so the label sits on the form itself and stays out of the tab
// sequence.
ui::ControlSpec BorderedLabel(std::string name, std::string caption, ui::Twips place) {
    ui::ControlSpec c = Make(std::move(name), ui::ControlKind::Label, std::move(caption), place);
    c.border = true;
    return c;
}

// Appends three label and text box pairs to one frame, label first. boxes must hold at least three
// names, since it is indexed without a bounds check. Tab orders run on from firstTab: a value of 3
// gives 3, 4 and 5.
void AddRateRows(std::vector<ui::ControlSpec>& controls, const std::string& frame, int boxLeft,
                 const std::vector<std::string>& boxes, int firstTab, const std::string& labelPrefix) {
    const char* captions[] = {"Υψηλός", "Χαμηλός", "Υπερ-μειωμένος"};
    // Tops are measured from the frame, not the form: the last box ends at 1200 + 315 = 1515,
    // inside a frame 1695 high.
    const int tops[] = {480, 840, 1200};
    for (int row = 0; row < 3; ++row) {
        // The width leaves a gap of 120 twips before the box. With boxLeft 1920 the label is 1560
        // wide and ends at 240 + 1560 = 1800. The extra 30 on the top lowers the caption towards
        // the middle of the taller box.
        controls.push_back(Make(labelPrefix + std::to_string(row), ui::ControlKind::Label, captions[row],
                                {240, tops[row] + 30, boxLeft - 360, 255}, frame));
        controls.push_back(Make(boxes[static_cast<std::size_t>(row)], ui::ControlKind::TextBox, "",
                                {boxLeft, tops[row], 735, 315}, frame, firstTab + row));
    }
}

}  // namespace

// Order matters: the form builder takes entries 0 to 2 for the normal frame and 3 to 5 for the
// reduced one, each running high, low, very low. The mixed "Vat" and "VAT" spelling is part of the
// names, so lookups must match it exactly.
std::vector<std::string> RateBoxes() {
    return {"TxtNewVatNormalHigh", "TxtNewVatNormalLow", "TxtNewVATNormalVLow",
            "TxtNewVatRedHigh",    "TxtNewVatRedLow",    "TxtNewVatRedVLow"};
}

std::vector<std::string> Categories() {
    std::vector<std::string> list = {"Κανονική", "Μειωμένη", "Απαλλασσόμενη"};
    // Numbering starts at 4 because three named entries come first, which makes 15 in total; the
    // entry numbered 4 sits at index 3.
    for (int i = 4; i <= 15; ++i) list.push_back("Κατηγορία " + std::to_string(i));
    return list;
}

ui::FormSpec RatesFormSpec() {
    using K = ui::ControlKind;
    ui::FormSpec form;
    form.name = "NewVATApplyFrm";
    form.caption = "Διαδικασία εφαρμογής νέων Συντελεστών ΦΠΑ";
    form.place = {0, 0, 8760, 6270};
    form.start = ui::StartPosition::SystemDefault;
    // A reference, so each push_back below lands in the form that is returned.
    auto& c = form.controls;
    c.push_back(BorderedLabel("Label1",
                              "Με τη διαδικασία αυτή, οι νέοι συντελεστές ΦΠΑ Κανονικού και Μειωμένου καθεστώτος, "
                              "θα αντιστοιχιστούν με την Φορ.Κατηγορία Συν/νου που χρησιμοποιείτε ήδη και πρέπει "
                              "να ορίσετε στα σχετικά πεδία των υφιστάμενων περιοχών.",
                              {120, 240, 8415, 735}));
    c.push_back(BorderedLabel("Label2",
                              "Οι αντίστοιχοι παλιοί συντελεστές θα αντιστοιχιστούν με τη Φορ.Κατηγορία που θα "
                              "επιλέξετε στα σχετικά πεδία των νέων περιοχών.",
                              {120, 960, 8415, 495}));
    // The four frames are added before the controls that name them as parent. Left and right
    // frames overlap by 15 twips: 120 + 4215 = 4335 against a left edge of 4320.
    c.push_back(Make("FrameNormal", K::Frame, "Νέοι συντελεστές ΦΠΑ - Κανονικό καθεστώς", {120, 1560, 4215, 1695}));
    c.push_back(Make("FrameReduced", K::Frame, "Νέοι συντελεστές ΦΠΑ - Μειωμένο καθεστώς", {4320, 1560, 4215, 1695}));
    c.push_back(Make("FrameExisting", K::Frame, "Υφιστάμενες Περιοχές Κατηγ.Συν/νου", {120, 3480, 4215, 1815}));
    c.push_back(Make("FrameOldRates", K::Frame, "Αντιγραφή υφιστάμενων συντελεστών ΦΠΑ σε", {4320, 3480, 4215, 1815}));
    const std::vector<std::string> boxes = RateBoxes();
    // The two calls use tab orders 0 to 2 and 3 to 5, so the next free number is 6.
    AddRateRows(c, "FrameNormal", 1920, {boxes[0], boxes[1], boxes[2]}, 0, "LabelNormal");
    AddRateRows(c, "FrameReduced", 1800, {boxes[3], boxes[4], boxes[5]}, 3, "LabelReduced");

    c.push_back(Make("LabelOldNormal", K::Label, "Υφιστάμενη περιοχή Κανονικού καθεστώτος", {240, 360, 1815, 600},
                     "FrameExisting"));
    // Tab order does not follow insertion order here: these two combo boxes take 10 and 11, after
    // the buttons at 8 and 9, while the pair in the other frame takes 6 and 7. Together the
    // numbers cover 0 to 11 without a gap or duplicate.
    c.push_back(Make("IDC_OLD_NORMAL", K::ComboBox, "", {2160, 480, 1815, 315}, "FrameExisting", 10));
    c.push_back(Make("Line1", K::Line, "", {120, 960, 3975, 15}, "FrameExisting"));
    c.push_back(Make("LabelOldReduced", K::Label, "Υφιστάμενη περιοχή Μειωμένου καθεστώτος", {240, 1080, 1815, 600},
                     "FrameExisting"));
    c.push_back(Make("IDC_OLD_REDUCED", K::ComboBox, "", {2160, 1200, 1815, 315}, "FrameExisting", 11));

    c.push_back(Make("LabelNewNormal", K::Label, "Νέα  περιοχή παλιών Συντελεστών Κανονικού καθεστώτος",
                     {240, 360, 1935, 600}, "FrameOldRates"));
    c.push_back(Make("IDC_NEW_NORMAL", K::ComboBox, "", {2280, 480, 1815, 315}, "FrameOldRates", 6));
    c.push_back(Make("Line2", K::Line, "", {120, 960, 3975, 15}, "FrameOldRates"));
    c.push_back(Make("LabelNewReduced", K::Label, "Νέα  περιοχή παλιών Συντελεστών Μειωμένου καθεστώτος",
                     {240, 1080, 1935, 600}, "FrameOldRates"));
    c.push_back(Make("IDC_NEW_REDUCED", K::ComboBox, "", {2280, 1200, 1815, 315}, "FrameOldRates", 7));

    c.push_back(Make("ID_EXECUTE", K::Button, "Εκτέλεση", {5880, 5400, 1335, 435}, {}, 8));
    // The right edge, 7320 + 1215 = 8535, lines up with that of the right-hand frames and the top
    // labels.
    c.push_back(Make("ID_CANCEL", K::Button, "Τέλος", {7320, 5400, 1215, 435}, {}, 9));
    ui::ControlSpec note = Make("LabelRight", K::Label, "Δεξιά", {120, 5460, 1215, 255});
    // Must be set before the push_back, which stores a copy; a later change to note would not
    // reach the form.
    note.rightAligned = true;
    c.push_back(note);
    return form;
}

// A minimal counterpart to the rates form: it carries a non-zero left and top together with the
// Stored start mode, where the other has 0, 0 and SystemDefault. Its one button reuses the name
// ID_CANCEL, so a lookup by that name has to be made within a particular form.
ui::FormSpec StoredPlaceFormSpec() {
    ui::FormSpec form;
    form.name = "IDD_MAINFORM";
    form.caption = "Επαναφορά Κατηγοριών Συντελεστών ΦΠΑ";
    form.place = {3855, 3195, 3000, 1500};
    form.start = ui::StartPosition::Stored;
    form.controls.push_back(Make("ID_CANCEL", ui::ControlKind::Button, "Τέλος", {840, 480, 1215, 435}, {}, 0));
    return form;
}

}  // namespace qor::win32::testing
