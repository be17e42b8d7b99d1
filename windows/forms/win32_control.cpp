/*
 * Carries out the ui::Control operations as Win32 calls and messages to one child window,
 * converting text on the way in and out. The focus is not set here: SetFocus and SetEnabled go
 * through FocusKeeper, so the form's record of the focused control stays in step. List entries
 * count from 0, and -1 means no selection. For a control that is not a combo box ListCount gives 0
 * and ListIndex -1, while AddItem, ListItem and SetListIndex throw.
 */
#include "win32_control.h"

#include <stdexcept>

#include "wide_text.h"

namespace qor::win32 {

namespace {

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    // GetWindowTextW also writes a terminating null, hence the extra character. The length may be
    // an overestimate, so the string is cut to what was really copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

}  // namespace

Win32Control::Win32Control(FocusKeeper& form, const ui::ControlSpec& layout, HWND window)
    : form_(form), layout_(layout), window_(window) {
    // Global atoms are counted: controls of the same name share one atom, and each destructor
    // gives back one reference. If no atom can be made, nameAtom_ is 0 and the control goes
    // without the property.
    nameAtom_ = GlobalAddAtomW(WideFromUtf8(layout.name).c_str());
    if (nameAtom_)
        SetPropW(window_, kControlNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(nameAtom_)));
}

Win32Control::~Win32Control() {
    if (!nameAtom_) return;
    // The window may already be gone (destroyed by someone else); the atom is ours either way.
    if (IsWindow(window_)) RemovePropW(window_, kControlNameProperty);
    GlobalDeleteAtom(nameAtom_);
}

bool Win32Control::Enabled() const { return IsWindowEnabled(window_) != FALSE; }

void Win32Control::SetEnabled(bool enabled) {
    // The form comes first, so that the focus has moved to the form window before this control is
    // disabled.
    if (!enabled) form_.ControlDisabled(*this);
    EnableWindow(window_, enabled ? TRUE : FALSE);
}

void Win32Control::SetFocus() {
    // The refusals all come before GiveFocus, so a failed call leaves the form's remembered focus
    // as it was.
    if (!TakesFocus()) throw ui::FocusError("control " + layout_.name + " cannot take the focus");
    if (!Enabled()) throw ui::FocusError("control " + layout_.name + " is disabled and cannot take the focus");
    if (!form_.Visible()) throw ui::FocusError("the form of control " + layout_.name + " is not shown");
    form_.GiveFocus(*this);
}

// While another window is active, FocusedControl answers with the control the form will return to,
// so this can be true without the keyboard focus.
bool Win32Control::HasFocus() const { return form_.Visible() && form_.FocusedControl() == this; }

std::string Win32Control::Text() const { return Utf8FromWide(WindowText(window_)); }

void Win32Control::SetText(const std::string& text) {
    if (layout_.kind == ui::ControlKind::ComboBox) {
        // The entry that reads exactly so becomes the selection; any other
        // text leaves none selected.
        const int count = ListCount();
        for (int i = 0; i < count; ++i) {
            // The comparison is exact, including case, which CB_FINDSTRINGEXACT would ignore. Of
            // duplicate entries the first is selected.
            if (ListItem(i) == text) {
                SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                return;
            }
        }
        SetWindowTextW(window_, WideFromUtf8(text).c_str());
        ForgetListSelection();
        return;
    }
    SetWindowTextW(window_, WideFromUtf8(text).c_str());
}

void Win32Control::RequireComboBox(const char* action) const {
    if (layout_.kind != ui::ControlKind::ComboBox)
        throw std::logic_error(std::string("cannot ") + action + ": " + layout_.name + " is not a combo box");
}

void Win32Control::AddItem(const std::string& item) {
    RequireComboBox("add an entry");
    const LRESULT added = SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(item).c_str()));
    if (added == CB_ERR || added == CB_ERRSPACE) throw std::runtime_error("the list of " + layout_.name + " is full");
}

int Win32Control::ListCount() const {
    if (layout_.kind != ui::ControlKind::ComboBox) return 0;
    const LRESULT count = SendMessageW(window_, CB_GETCOUNT, 0, 0);
    return count == CB_ERR ? 0 : static_cast<int>(count);
}

std::string Win32Control::ListItem(int index) const {
    // For other kinds of control ListCount is 0, so this check rejects every index for them too.
    if (index < 0 || index >= ListCount())
        throw std::out_of_range("no entry " + std::to_string(index) + " in " + layout_.name);
    const LRESULT length = SendMessageW(window_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) throw std::out_of_range("no entry " + std::to_string(index) + " in " + layout_.name);
    // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(window_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied == CB_ERR ? 0 : copied));
    return Utf8FromWide(text);
}

int16_t Win32Control::ListIndex() const {
    if (layout_.kind != ui::ControlKind::ComboBox) return -1;
    // CB_ERR is -1, so an empty selection needs no case of its own.
    return static_cast<int16_t>(SendMessageW(window_, CB_GETCURSEL, 0, 0));
}

void Win32Control::SetListIndex(int32_t index) {
    RequireComboBox("select an entry");
    // With three entries the accepted values are -1, 0, 1 and 2.
    if (index != -1 && (index < 0 || index >= ListCount()))
        throw std::out_of_range("no entry " + std::to_string(index) + " in " + layout_.name);
    // -1 clears the edit field as well.
    SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void Win32Control::ForgetListSelection() {
    // CB_SETCURSEL -1 would also empty the edit field, which holds what the
    // user typed: the list box alone loses its selection.
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless cbSize is filled in.
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(window_, &info) && info.hwndList)
        SendMessageW(info.hwndList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

}  // namespace qor::win32
