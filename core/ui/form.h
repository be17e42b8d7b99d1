// The form toolkit the dialogs are written against: a form is a table of
// named controls with their places in twips, and the handlers of the events
// load, activate, click and validate. Two backends build it: real Win32
// windows (windows/) and an in-memory one for tests and tools (headless/).
//
// Rules every backend keeps, because the dialogs rely on them:
// - ShowModal loads the form when it is not loaded (controls built from the
//   table, then the load handler), shows it, runs the activate handler, and
//   returns when the form is hidden or unloaded.
// - Hide ends the modal show; the form stays loaded with every text, list,
//   selection and enabled state. The close box of the window unloads it:
//   everything is discarded and the next ShowModal loads it afresh.
// - A disabled control cannot take the focus: SetFocus throws FocusError.
// - When the user moves the focus out of a control that has a validate
//   handler to another control of the form (tab, click, choosing in a list),
//   the handler runs first; a cancel keeps the focus where it was and
//   swallows the click that moved it. Focus moved by code (SetFocus) does not
//   validate.
// - An exception escaping a handler ends the modal show: the form is unloaded
//   and ShowModal rethrows it to its caller.
// - A busy form shows the wait cursor wherever the mouse is over it, at once
//   and until it is no longer busy; then the cursor is the one of the control
//   under the mouse again (ui/busy_scope.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor::ui {

enum class ControlKind { Label, Frame, Line, ComboBox, TextBox, Button };

struct Twips {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ControlSpec {
    std::string name;
    ControlKind kind = ControlKind::Label;
    std::string caption;
    Twips place;
    // The frame that holds the control; its place is then relative to the frame.
    std::string parent;
    // Position in the focus (tab) order, from 0; -1 for a control that takes no focus.
    int tabOrder = -1;
    bool enabled = true;
    // Labels: a single-line border.
    bool border = false;
    bool rightAligned = false;
};

enum class StartPosition {
    Stored,         // at the place given in the form's Twips
    SystemDefault,  // wherever the system puts a new window
};

struct FormSpec {
    std::string name;
    std::string caption;
    // The client area; left and top count only with StartPosition::Stored.
    Twips place;
    StartPosition start = StartPosition::SystemDefault;
    std::vector<ControlSpec> controls;
};

struct FormHandlers {
    std::function<void()> load;
    std::function<void()> activate;
    std::map<std::string, std::function<void()>> click;
    std::map<std::string, std::function<void(bool& cancel)>> validate;
};

class FocusError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Control {
public:
    virtual ~Control() = default;
    virtual const std::string& Name() const = 0;
    virtual ControlKind Kind() const = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Throws FocusError when the control cannot take the focus.
    virtual void SetFocus() = 0;
    virtual bool HasFocus() const = 0;
    // A text box's text, a combo box's edit field, a caption otherwise.
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    // Combo boxes.
    virtual void AddItem(const std::string& item) = 0;
    virtual int ListCount() const = 0;
    virtual std::string ListItem(int index) const = 0;
    // -1: no entry selected (also after the user typed into the edit field).
    virtual int16_t ListIndex() const = 0;
    // -1 clears the selection; a position the list lacks throws std::out_of_range.
    virtual void SetListIndex(int32_t index) = 0;
};

class Form {
public:
    virtual ~Form() = default;
    // The control of that name; throws std::out_of_range when there is none.
    // Valid only while the form is loaded.
    virtual Control& Find(const std::string& name) = 0;
    virtual void ShowModal() = 0;
    virtual void Hide() = 0;
    virtual void Unload() = 0;
    virtual bool Loaded() const = 0;
    virtual bool Visible() const = 0;
    // Work on the user-interface thread has begun (true) or ended (false).
    virtual void SetBusy(bool busy) noexcept = 0;
};

class FormBackend {
public:
    virtual ~FormBackend() = default;
    // The form is created unloaded; its first ShowModal loads it.
    virtual std::unique_ptr<Form> Create(const FormSpec& layout, FormHandlers handlers) = 0;
};

}  // namespace qor::ui
