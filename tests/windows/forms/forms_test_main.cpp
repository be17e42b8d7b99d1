// Drives real forms of the Win32 backend as a user does, with hardware input
// (SendInput) from steps that run inside each modal show, and checks what
// the dialogs rely on: layout at the display's resolution, focus order,
// validate rule, hide and close box, handler failures.
//
// Arguments: [--shot-request FILE --shot-done FILE] to pause the first show
// until the screenshot has been taken (the test script runs the screenshot
// tool on the X side and answers through the second file).
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "check_log.h"
#include "sample_forms.h"
#include "step_runner.h"
#include "user_input.h"
#include "win32_form.h"
#include "win32_form_backend.h"
#include "wide_text.h"

using namespace qor;
using namespace qor::win32;
using namespace qor::win32::testing;

namespace {

// State shared by the form's handlers and the steps: handlers count and record, steps compare. The
// handlers hold a reference to it, so it must outlive the form. The counts run on through the
// shows, which is why later checks expect 2 loads or 3 activations.
struct Harness {
    Win32Form* form = nullptr;
    int loads = 0;
    int activates = 0;
    int executes = 0;
    bool visibleAtActivate = false;
    std::vector<std::string> validated;
    std::function<void()> onExecute;
    // The text that makes a validate handler throw. The other special text, "abc", makes it
    // cancel.
    std::string throwOnValidate = "boom";
};

// The handlers use h.form, which can be set only after the form has been created with them. This
// works because they run during a show and not at creation.
ui::FormHandlers MakeHandlers(Harness& h) {
    ui::FormHandlers handlers;
    handlers.load = [&h] {
        ++h.loads;
        // Fills the lists at each load. A form shown again after Hide must keep its entries
        // without this, and one that was unloaded must get them back through it.
        for (const char* combo : {"IDC_NEW_NORMAL", "IDC_NEW_REDUCED", "IDC_OLD_NORMAL", "IDC_OLD_REDUCED"})
            for (const std::string& item : Categories()) h.form->Find(combo).AddItem(item);
    };
    handlers.activate = [&h] {
        ++h.activates;
        h.visibleAtActivate = IsWindowVisible(h.form->window()) != FALSE;
    };
    handlers.click["ID_EXECUTE"] = [&h] {
        ++h.executes;
        // Empty except in the third show, where a step sets it to a function that throws.
        if (h.onExecute) h.onExecute();
    };
    handlers.click["ID_CANCEL"] = [&h] { h.form->Hide(); };
    for (const std::string& box : RateBoxes()) {
        // The box name is captured by value, because the loop's variable is gone when the handler
        // runs.
        handlers.validate[box] = [&h, box](bool& cancel) {
            // Recorded before anything can throw or cancel, so the list shows each call whatever
            // its result.
            h.validated.push_back(box);
            const std::string text = h.form->Find(box).Text();
            if (text == h.throwOnValidate) throw std::runtime_error("validate failed");
            // An empty box passes, which lets the Tab tour of the first show move through boxes
            // that hold nothing.
            cancel = text == "abc";
        };
    }
    return handlers;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// The cast to a reference throws if the control is not one of the Win32 backend, so no null comes
// from the cast.
HWND WindowOf(Win32Form& form, const std::string& name) {
    return dynamic_cast<Win32Control&>(form.Find(name)).window();
}

// Answers from the form's own record of the focus, not from Windows; the second show compares the
// two.
std::string Focused(const Win32Form& form) {
    const Win32Control* c = form.FocusedControl();
    return c ? c->Name() : "(none)";
}

// There are 1440 twips to an inch. At 96 dpi, 3000 twips give 3000 * 96 / 1440 = 200 pixels.
// Results are rounded to the nearest pixel, so one pixel of difference in the form's own
// conversion fails the layout checks.
int Px(int twips, int dpi) { return static_cast<int>(std::lround(twips * static_cast<double>(dpi) / 1440.0)); }

// True if the call throws the named kind, "focus" or "range". No exception, or one of another
// type, gives false, so a wrong exception fails the check and does not end the test.
template <typename Call>
bool Throws(Call&& call, const char* kind) {
    try {
        call();
    } catch (const ui::FocusError&) {
        return std::string(kind) == "focus";
    } catch (const std::out_of_range&) {
        return std::string(kind) == "range";
    } catch (...) {
        return false;
    }
    return false;
}

// The place of every control, against the twips table converted here on its own.
void CheckLayout(CheckLog& log, Win32Form& form, const ui::FormSpec& layout) {
    const HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    std::printf("# display resolution %d x %d dpi\n", dpiX, dpiY);

    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    RECT client{};
    GetClientRect(form.window(), &client);
    log.Check("client area is the table's size in pixels", client.right == Px(layout.place.width, dpiX) &&
                                                               client.bottom == Px(layout.place.height, dpiY),
              std::to_string(client.right) + "x" + std::to_string(client.bottom));

    // Misplaced controls are gathered by kind, so each kind gives one line of output with all its
    // faults in the detail.
    std::map<ui::ControlKind, std::string> wrong;
    std::map<ui::ControlKind, int> seen;
    for (const ui::ControlSpec& c : layout.controls) {
        int left = c.place.left, top = c.place.top;
        // A control's place is relative to its parent, so the offsets of all parents are added up
        // to the form. Each parent named must be in the table, as the walk goes on only when it is
        // found. The sum is made in twips and converted once: at 96 dpi, 100 + 100 twips make 13
        // pixels, while rounding each part first would give 14.
        for (std::string parent = c.parent; !parent.empty();) {
            for (const ui::ControlSpec& f : layout.controls) {
                if (f.name != parent) continue;
                left += f.place.left;
                top += f.place.top;
                parent = f.parent;
                break;
            }
        }
        RECT r{};
        GetWindowRect(WindowOf(form, c.name), &r);
        // Turns both corners from screen to client coordinates, the ones the table's places refer
        // to.
        MapWindowPoints(nullptr, form.window(), reinterpret_cast<POINT*>(&r), 2);
        // The height of a line is left out of the comparison; its position and width still count.
        const bool heightMatters = c.kind != ui::ControlKind::Line;
        const bool ok = r.left == Px(left, dpiX) && r.top == Px(top, dpiY) &&
                        r.right - r.left == Px(c.place.width, dpiX) &&
                        (!heightMatters || r.bottom - r.top == Px(c.place.height, dpiY));
        ++seen[c.kind];
        if (!ok) {
            std::ostringstream s;
            s << c.name << " at " << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top
              << " wanted " << Px(left, dpiX) << "," << Px(top, dpiY) << " " << Px(c.place.width, dpiX) << "x"
              << Px(c.place.height, dpiY) << "; ";
            wrong[c.kind] += s.str();
        }
    }
    const std::map<ui::ControlKind, const char*> kinds = {
        {ui::ControlKind::Label, "labels"},         {ui::ControlKind::Frame, "frames"},
        {ui::ControlKind::Line, "lines"},           {ui::ControlKind::ComboBox, "combo boxes (closed height)"},
        {ui::ControlKind::TextBox, "text boxes"},   {ui::ControlKind::Button, "buttons"}};
    // A kind with no control fails too. Without the count, a table that lost all its frames would
    // pass with nothing compared.
    for (const auto& [kind, label] : kinds)
        log.Check(std::string("layout of ") + std::to_string(seen[kind]) + " " + label + " from twips at the display's dpi",
                  seen[kind] > 0 && wrong[kind].empty(), wrong[kind]);
}

// Checks Greek text in three ways: the caption as Windows holds it, a control's text read back
// through the form, and the glyphs of the font the controls use.
void CheckGreek(CheckLog& log, Win32Form& form, const ui::FormSpec& layout) {
    wchar_t caption[128] = {};
    GetWindowTextW(form.window(), caption, 128);
    log.Check("form caption reaches the window as UTF-16", caption == WideFromUtf8(layout.caption),
              Utf8FromWide(caption));
    log.Check("label caption reads back as UTF-8", form.Find("ID_EXECUTE").Text() == "Εκτέλεση",
              form.Find("ID_EXECUTE").Text());

    // A window that was never given a font answers null here, so the check below also shows that
    // the form set one.
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(WindowOf(form, "Label1"), WM_GETFONT, 0, 0));
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    const std::wstring greek = L"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψωάέήίόύώς";
    std::vector<WORD> glyphs(greek.size());
    // With this flag a character the font lacks comes back as 0xFFFF; otherwise it would get the
    // font's default glyph and could not be told apart.
    GetGlyphIndicesW(dc, greek.c_str(), static_cast<int>(greek.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    int missing = 0;
    for (const WORD g : glyphs) missing += g == 0xFFFF ? 1 : 0;
    wchar_t face[LF_FACESIZE] = {};
    // The face Windows really selected, which can differ from the one asked for. It is printed
    // when the check fails.
    GetTextFaceW(dc, LF_FACESIZE, face);
    // The font belongs to the control, so it is taken out of the device context before that is
    // released, and it is not deleted.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    log.Check("the controls' font has every Greek letter", font != nullptr && missing == 0,
              Utf8FromWide(face) + ", " + std::to_string(missing) + " missing");
}

// Runs one modal show with its steps and returns what ShowModal threw, or null. The runner must
// exist before ShowModal, which does not return until the show is over. The exception is handed
// back as a value because some scenarios expect one.
std::exception_ptr RunShow(CheckLog& log, Win32Form& form, const std::string& scenario, std::vector<Step> steps) {
    StepRunner runner(log, scenario, std::move(steps), [&form] { return form.Visible(); }, [&form] { form.Hide(); });
    try {
        form.ShowModal();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Rethrows in order to read the text, as an exception_ptr gives no other access to it. The fixed
// texts for the other cases let callers compare the result directly.
std::string Message(const std::exception_ptr& failure) {
    if (!failure) return "(nothing thrown)";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "(not a std::exception)";
    }
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Steps that press a key and then note where the focus went.
void AddKeyAndRecord(std::vector<Step>& steps, Win32Form& form, std::vector<std::string>& trail, WORD key,
                     bool shift) {
    // Pressing and looking are separate steps: the key is queued as input, and the form must
    // handle its messages before the focus has moved. The same split between acting and checking
    // is used in all the shows below.
    steps.push_back({"press key", [key, shift] {
                         PressKey(key, shift);
                         return true;
                     }});
    // The step runs later, during the show, so the form and the trail it refers to must still
    // exist then.
    steps.push_back({"note focus", [&form, &trail] {
                         trail.push_back(Focused(form));
                         return true;
                     }});
}

}  // namespace

// The shows share one form and build on each other: the first is hidden, the second closed, and
// the third and fourth end by an exception. Their order matters, since each checks what the one
// before left behind.
int main(int argc, char** argv) {
    std::string shotRequest, shotDone;
    // Stops one short of the end, so a flag given last, without its value, is ignored and argv is
    // not read past its end.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--shot-request") shotRequest = argv[i + 1];
        if (std::string(argv[i]) == "--shot-done") shotDone = argv[i + 1];
    }

    CheckLog log;
    Win32FormBackend backend;
    // Declared before the form and so destroyed after it, since the form's handlers refer to it.
    Harness h;
    const ui::FormSpec layout = RatesFormSpec();
    std::unique_ptr<ui::Form> created = backend.Create(layout, MakeHandlers(h));
    Win32Form& form = dynamic_cast<Win32Form&>(*created);
    // Must be set before the first show, as the load handler fills the lists through it.
    h.form = &form;
    log.Check("a created form is not loaded", !form.Loaded() && !form.Visible());

    // --- first show: layout, focus order, validate rule, lists, hide ------
    std::vector<std::string> tabTrail;
    // Steps are only collected here. They run inside RunShow, and capture locals of main by
    // reference.
    std::vector<Step> first;
    first.push_back({"first show", [&] {
                         log.Check("first show loads once and activates once, visibly",
                                   h.loads == 1 && h.activates == 1 && h.visibleAtActivate,
                                   "loads " + std::to_string(h.loads) + ", activates " + std::to_string(h.activates));
                         log.Check("the form has no owner window", GetWindow(form.window(), GW_OWNER) == nullptr);
                         log.Check("the focus starts at the first control of the focus order",
                                   Focused(form) == "TxtNewVatNormalHigh", Focused(form));
                         CheckLayout(log, form, layout);
                         CheckGreek(log, form, layout);
                         // Disabled after the layout checks. The Tab tour must then skip this
                         // list, and the state must still be there after Hide.
                         form.Find("IDC_OLD_REDUCED").SetEnabled(false);
                         return true;
                     }});
    if (!shotRequest.empty()) {
        // A step that returns false is run again, so this one holds up the show until the second
        // file appears. The flag kept in the lambda makes the request file once and not at each
        // try.
        first.push_back({"screenshot", [&, asked = false]() mutable {
                             if (!asked) {
                                 if (FILE* f = std::fopen(shotRequest.c_str(), "w")) std::fclose(f);
                                 asked = true;
                             }
                             return FileExists(shotDone);
                         }});
    }
    first.push_back({"open a list", [&] {
                         // The open list follows the mouse: keep the pointer off it.
                         SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
                         // Opened by message and measured in the next step, when the list has had
                         // time to appear.
                         SendMessageW(WindowOf(form, "IDC_NEW_NORMAL"), CB_SHOWDROPDOWN, TRUE, 0);
                         return true;
                     }});
    first.push_back({"measure the open list", [&] {
                         HWND combo = WindowOf(form, "IDC_NEW_NORMAL");
                         COMBOBOXINFO info{};
                         info.cbSize = sizeof info;
                         GetComboBoxInfo(combo, &info);
                         RECT list{};
                         GetClientRect(info.hwndList, &list);
                         const LRESULT entry = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
                         // Counts whole entries: with 16 pixels each, 192 pixels show 12, but 191
                         // only 11. The test for a positive height avoids a division by zero and
                         // rejects the error value -1.
                         const long shown = entry > 0 ? (list.bottom - list.top) / entry : 0;
                         log.Check("an open list shows at least 12 entries", shown >= 12,
                                   std::to_string(shown) + " entries of " + std::to_string(entry) + " px");
                         // The list is closed and the focus put back in the first box, so that the
                         // tour below starts at a known place with an empty record.
                         SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
                         form.Find("TxtNewVatNormalHigh").SetFocus();
                         h.validated.clear();
                         return true;
                     }});
    // Eleven controls can take the focus while one list is disabled, so eleven Tabs go once round
    // and end at the start. Shift+Tab then steps back over the disabled list, and one more Tab
    // returns to the first box.
    for (int i = 0; i < 11; ++i) AddKeyAndRecord(first, form, tabTrail, VK_TAB, false);
    AddKeyAndRecord(first, form, tabTrail, VK_TAB, true);
    AddKeyAndRecord(first, form, tabTrail, VK_TAB, false);
    first.push_back({"check the focus order", [&] {
                         // One entry for each of the 13 keys. The eleventh is the first box again,
                         // the twelfth comes from Shift+Tab and the last from the final Tab.
                         const std::vector<std::string> expected = {
                             "TxtNewVatNormalLow", "TxtNewVATNormalVLow", "TxtNewVatRedHigh",    "TxtNewVatRedLow",
                             "TxtNewVatRedVLow",   "IDC_NEW_NORMAL",      "IDC_NEW_REDUCED",     "ID_EXECUTE",
                             "ID_CANCEL",          "IDC_OLD_NORMAL",      "TxtNewVatNormalHigh", "IDC_OLD_NORMAL",
                             "TxtNewVatNormalHigh"};
                         log.Check("Tab follows the focus order, skips a disabled control, wraps; Shift+Tab goes back",
                                   tabTrail == expected, Join(tabTrail));
                         // The round leaves each of the six boxes once, and Shift+Tab leaves the
                         // first box a second time, which makes seven. Leaving a list or a button
                         // adds nothing.
                         const std::vector<std::string> left = {"TxtNewVatNormalHigh", "TxtNewVatNormalLow",
                                                                "TxtNewVATNormalVLow", "TxtNewVatRedHigh",
                                                                "TxtNewVatRedLow",     "TxtNewVatRedVLow",
                                                                "TxtNewVatNormalHigh"};
                         log.Check("validate runs on every Tab out of a box with a handler, and only then",
                                   h.validated == left, Join(h.validated));
                         return true;
                     }});
    first.push_back({"disabled control", [&] {
                         log.Check("SetFocus on a disabled control throws FocusError",
                                   Throws([&] { form.Find("IDC_OLD_REDUCED").SetFocus(); }, "focus"));
                         log.Check("SetFocus on a label throws FocusError",
                                   Throws([&] { form.Find("Label1").SetFocus(); }, "focus"));
                         // The result of this click is checked in the next step, after the form
                         // has handled it.
                         ClickAt(WindowOf(form, "IDC_OLD_REDUCED"));
                         return true;
                     }});
    first.push_back({"after the click on the disabled control", [&] {
                         log.Check("a click on a disabled control moves no focus",
                                   Focused(form) == "TxtNewVatNormalHigh" && !form.Find("IDC_OLD_REDUCED").Enabled(),
                                   Focused(form));
                         // Selecting first makes the typed text replace what the box holds instead
                         // of adding to it.
                         SelectAllText();
                         TypeText(L"abc");
                         return true;
                     }});
    first.push_back({"click the button with abc in the box", [&] {
                         log.Check("typed keys reach the box", form.Find("TxtNewVatNormalHigh").Text() == "abc",
                                   form.Find("TxtNewVatNormalHigh").Text());
                         // From here the record grows by one for each attempt to leave the box: 1
                         // after the click on the button, 2 after Tab, 3 after the click on the
                         // list, 4 after the click that passes.
                         h.validated.clear();
                         ClickAt(WindowOf(form, "ID_EXECUTE"));
                         return true;
                     }});
    first.push_back({"after the cancelled click", [&] {
                         log.Check("a cancelling validate keeps the focus and swallows the click",
                                   h.validated == std::vector<std::string>{"TxtNewVatNormalHigh"} && h.executes == 0 &&
                                       Focused(form) == "TxtNewVatNormalHigh",
                                   "validated " + Join(h.validated) + ", clicks " + std::to_string(h.executes) +
                                       ", focus " + Focused(form));
                         // The box still holds "abc", so this Tab must be refused as the click
                         // was.
                         PressKey(VK_TAB);
                         return true;
                     }});
    first.push_back({"after the cancelled Tab", [&] {
                         log.Check("a cancelling validate keeps the focus on Tab",
                                   h.validated.size() == 2 && Focused(form) == "TxtNewVatNormalHigh", Focused(form));
                         ClickAt(WindowOf(form, "IDC_NEW_NORMAL"));
                         return true;
                     }});
    first.push_back({"after the cancelled click into a list", [&] {
                         log.Check("a cancelling validate keeps the focus when a list is clicked",
                                   h.validated.size() == 3 && Focused(form) == "TxtNewVatNormalHigh", Focused(form));
                         // The box being left still holds "abc", which would cancel a user's move.
                         // The focus goes all the same and the count stays at 3.
                         form.Find("TxtNewVatRedHigh").SetFocus();
                         log.Check("focus moved by code runs no validate",
                                   h.validated.size() == 3 && form.Find("TxtNewVatRedHigh").HasFocus() &&
                                       !form.Find("TxtNewVatNormalHigh").HasFocus(),
                                   Focused(form));
                         // Back to the first box to replace "abc" with a text that passes.
                         form.Find("TxtNewVatNormalHigh").SetFocus();
                         SelectAllText();
                         TypeText(L"23");
                         return true;
                     }});
    first.push_back({"click the button with 23 in the box", [&] {
                         ClickAt(WindowOf(form, "ID_EXECUTE"));
                         return true;
                     }});
    first.push_back({"after the passing click", [&] {
                         log.Check("a passing validate lets the click through",
                                   h.validated.size() == 4 && h.executes == 1 && Focused(form) == "ID_EXECUTE",
                                   "validated " + Join(h.validated) + ", clicks " + std::to_string(h.executes) +
                                       ", focus " + Focused(form));
                         // Puts the focus in the list so that the keys of the next steps reach it.
                         ClickAt(WindowOf(form, "IDC_NEW_NORMAL"));
                         return true;
                     }});
    first.push_back({"choose with the arrow key", [&] {
                         // Nothing has been chosen in this list yet, so the first press must land
                         // on entry 0.
                         PressKey(VK_DOWN);
                         return true;
                     }});
    first.push_back({"type over the choice", [&] {
                         ui::Control& combo = form.Find("IDC_NEW_NORMAL");
                         log.Check("the down arrow chooses the first entry of a list",
                                   combo.ListIndex() == 0 && combo.Text() == Categories()[0],
                                   std::to_string(combo.ListIndex()) + " " + combo.Text());
                         // Typing over the chosen entry gives a text that is no entry, for the
                         // check in the next step.
                         SelectAllText();
                         TypeText(L"χ");
                         return true;
                     }});
    first.push_back({"list operations", [&] {
                         ui::Control& combo = form.Find("IDC_NEW_NORMAL");
                         log.Check("typing into a list's edit field leaves no entry selected",
                                   combo.ListIndex() == -1 && combo.Text() == "χ",
                                   std::to_string(combo.ListIndex()) + " " + combo.Text());
                         combo.SetListIndex(2);
                         const bool chosen = combo.ListIndex() == 2 && combo.Text() == Categories()[2];
                         combo.SetListIndex(-1);
                         const bool cleared = combo.ListIndex() == -1 && combo.Text().empty();
                         // This text is the entry at position 1, so setting it must select that
                         // entry; the next one is no entry, so it stays as plain text with
                         // position -1.
                         combo.SetText("Μειωμένη");
                         const bool byText = combo.ListIndex() == 1;
                         combo.SetText("άλλο");
                         const bool otherText = combo.ListIndex() == -1 && combo.Text() == "άλλο";
                         log.Check("SetListIndex chooses and -1 clears; SetText selects only an exact entry",
                                   chosen && cleared && byText && otherText);
                         // With 15 entries the valid positions are 0 to 14. For SetListIndex, -1
                         // is valid too and means no choice, so the first bad values are 15 and
                         // -2.
                         log.Check("a list position it lacks throws out_of_range",
                                   combo.ListCount() == 15 && Throws([&] { combo.SetListIndex(15); }, "range") &&
                                       Throws([&] { combo.SetListIndex(-2); }, "range") &&
                                       Throws([&] { (void)combo.ListItem(15); }, "range") &&
                                       combo.ListItem(14) == "Κατηγορία 15");
                         // Leaves a choice that can be recognised after the show; the click on the
                         // button then runs Hide, which ends it.
                         combo.SetListIndex(3);
                         ClickAt(WindowOf(form, "ID_CANCEL"));
                         return true;
                     }});
    std::exception_ptr failure = RunShow(log, form, "first show", std::move(first));
    log.Check("the first show ends without an exception", !failure, Message(failure));
    // Hidden is not unloaded: the 23, the choice at 3 and the disabled list were all set during
    // the show and must still be readable without one.
    log.Check("Hide keeps the form loaded with its texts, lists and enabled states",
              !form.Visible() && form.Loaded() && form.Find("TxtNewVatNormalHigh").Text() == "23" &&
                  form.Find("IDC_NEW_NORMAL").ListIndex() == 3 && !form.Find("IDC_OLD_REDUCED").Enabled() &&
                  form.Find("IDC_OLD_NORMAL").ListCount() == 15);

    // --- second show: nothing reloaded; activation; the close box ---------
    std::vector<Step> second;
    // Lives outside the steps because one creates the window and the next destroys it.
    HWND other = nullptr;
    second.push_back({"second show", [&] {
                          // The load count stays at 1 while the activate count goes to 2, so a
                          // reload would show even if the text happened to survive.
                          log.Check("a second show activates again and loads nothing",
                                    h.loads == 1 && h.activates == 2 && h.visibleAtActivate &&
                                        form.Find("TxtNewVatNormalHigh").Text() == "23",
                                    "loads " + std::to_string(h.loads) + ", activates " + std::to_string(h.activates));
                          // The first show ended with a click on this button, so that is where the
                          // focus stood.
                          log.Check("the focus is where it was when the form was hidden", Focused(form) == "ID_CANCEL",
                                    Focused(form));
                          other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 80, 40, nullptr,
                                                  nullptr, GetModuleHandleW(nullptr), nullptr);
                          // Takes the activation away from the form, so the next step can look at
                          // both windows in that state.
                          SetForegroundWindow(other);
                          return true;
                      }});
    second.push_back({"another window active", [&] {
                          // A modal show commonly disables the other windows of its thread; this
                          // one must not. GetActiveWindow can see the window because the step runs
                          // on the thread that created it.
                          log.Check("another top-level window stays enabled during the show",
                                    IsWindowEnabled(other) != FALSE && GetActiveWindow() == other);
                          // Destroyed before the form is brought forward, so it cannot take the
                          // activation back.
                          DestroyWindow(other);
                          SetForegroundWindow(form.window());
                          return true;
                      }});
    // Compares the form's record of the focus with the real one from Windows, since they could
    // differ after a change of window. The close command is posted, so it is handled after this
    // step has returned.
    second.push_back({"active again", [&] {
                          log.Check("reactivation gives the focus back and runs no activate handler",
                                    h.activates == 2 && Focused(form) == "ID_CANCEL" && GetFocus() == WindowOf(form, "ID_CANCEL"),
                                    "activates " + std::to_string(h.activates) + ", focus " + Focused(form));
                          // What a click on the close box of the title bar sends.
                          PostMessageW(form.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
                          return true;
                      }});
    failure = RunShow(log, form, "second show", std::move(second));
    // Unlike Hide, closing takes the window and the controls away, so looking up a control must
    // now throw out_of_range.
    log.Check("the close box ends the show and unloads the form",
              !failure && !form.Loaded() && !form.Visible() && form.window() == nullptr &&
                  Throws([&] { form.Find("TxtNewVatNormalHigh"); }, "range"),
              Message(failure));

    // --- third show: loaded afresh; a click handler throws ----------------
    std::vector<Step> third;
    third.push_back({"third show", [&] {
                         // Nothing of the earlier state may remain: the box is empty, the list
                         // enabled again and without a choice. The 15 entries show that the load
                         // handler filled new lists and did not add to old ones.
                         log.Check("the show after the close box loads afresh",
                                   h.loads == 2 && h.activates == 3 && form.Find("TxtNewVatNormalHigh").Text().empty() &&
                                       form.Find("IDC_OLD_REDUCED").Enabled() &&
                                       form.Find("IDC_NEW_NORMAL").ListIndex() == -1 &&
                                       form.Find("IDC_NEW_NORMAL").ListCount() == 15);
                         // Set inside the show, after the form has loaded. The click first leaves
                         // an empty box, which passes validation, so the button's handler is
                         // reached.
                         h.onExecute = [] { throw std::runtime_error("execute failed"); };
                         ClickAt(WindowOf(form, "ID_EXECUTE"));
                         return true;
                     }});
    failure = RunShow(log, form, "third show", std::move(third));
    // The count is 2 because the handler adds to it before it calls the function that throws; the
    // first click was in the first show.
    log.Check("an exception of a click handler comes back from ShowModal and unloads the form",
              Message(failure) == "execute failed" && !form.Loaded() && h.executes == 2, Message(failure));
    // Cleared so that the button no longer throws in later use of the same handlers.
    h.onExecute = nullptr;

    // --- fourth show: a validate handler throws ----------------------------
    std::vector<Step> fourth;
    // The exception unloaded the form, so this show loads it again with the focus in the first
    // box. The text typed there is the one the harness throws on.
    fourth.push_back({"type boom", [&] {
                          SelectAllText();
                          TypeText(L"boom");
                          return true;
                      }});
    fourth.push_back({"tab out of boom", [&] {
                          PressKey(VK_TAB);
                          return true;
                      }});
    failure = RunShow(log, form, "fourth show", std::move(fourth));
    // The text tells this exception from the one of the click handler, so the check proves which
    // handler it came from.
    log.Check("an exception of a validate handler comes back from ShowModal and unloads the form",
              Message(failure) == "validate failed" && !form.Loaded(), Message(failure));

    // --- a form at a stored place -----------------------------------------
    const ui::FormSpec storedSpec = StoredPlaceFormSpec();
    // The handler needs the form and the form needs the handlers, so the lambda refers to this
    // pointer, which is filled after creation and before the show.
    Win32Form* storedForm = nullptr;
    ui::FormHandlers storedHandlers;
    storedHandlers.click["ID_CANCEL"] = [&storedForm] { storedForm->Hide(); };
    std::unique_ptr<ui::Form> storedCreated = backend.Create(storedSpec, storedHandlers);
    storedForm = dynamic_cast<Win32Form*>(storedCreated.get());
    std::vector<Step> stored;
    stored.push_back({"stored place", [&] {
                          const HDC screen = GetDC(nullptr);
                          const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
                          const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
                          ReleaseDC(nullptr, screen);
                          POINT origin{0, 0};
                          // The client area's corner in screen coordinates. At 96 dpi the stored
                          // place 3855, 3195 is pixel 257, 213, and the size 3000 by 1500 is 200
                          // by 100.
                          ClientToScreen(storedForm->window(), &origin);
                          RECT client{};
                          GetClientRect(storedForm->window(), &client);
                          log.Check("a form with a stored place has its client area there",
                                    origin.x == Px(3855, dpiX) && origin.y == Px(3195, dpiY) &&
                                        client.right == Px(3000, dpiX) && client.bottom == Px(1500, dpiY),
                                    std::to_string(origin.x) + "," + std::to_string(origin.y));
                          ClickAt(WindowOf(*storedForm, "ID_CANCEL"));
                          return true;
                      }});
    failure = RunShow(log, *storedForm, "stored place", std::move(stored));
    // Ended by Hide, so the form must still be loaded; the close box would have unloaded it.
    log.Check("the button of the stored-place form hides it", !failure && storedForm->Loaded() && !storedForm->Visible(),
              Message(failure));

    log.PrintSummary();
    // The exit code gives the result to whoever started the program: 0 when no check failed,
    // otherwise 1.
    return log.failed() == 0 ? 0 : 1;
}
