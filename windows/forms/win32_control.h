// One control of a Win32 form: a child window of the form built from its
// table row. Frames are drawn only: the controls inside are children of the
// form too, so focus, tab order and clicks never go through a frame.
#pragma once

#include <windows.h>

#include <string>

#include "ui/form.h"

namespace qor::win32 {

// Every control window carries its control's name: the window property of
// this name holds a global atom of it, so that a test driver or an
// accessibility tool finds a control by what the form table calls it.
inline constexpr wchar_t kControlNameProperty[] = L"QorControlName";

class Win32Control;

// What a control asks of the form it stands on: the form keeps the focus, so
// focus given to a control, and a control that is disabled, go through it.
class FocusKeeper {
public:
    virtual bool Visible() const = 0;
    // The control that holds the keyboard focus, or none.
    virtual Win32Control* FocusedControl() const = 0;
    // Focus moved by code: no validate handler runs.
    virtual void GiveFocus(Win32Control& control) = 0;
    // A control about to be disabled gives up the focus, as on Windows.
    virtual void ControlDisabled(const Win32Control& control) = 0;

protected:
    ~FocusKeeper() = default;
};

class Win32Control : public ui::Control {
public:
    Win32Control(FocusKeeper& form, const ui::ControlSpec& layout, HWND window);
    ~Win32Control();
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    const std::string& Name() const override { return layout_.name; }
    ui::ControlKind Kind() const override { return layout_.kind; }
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    void SetFocus() override;
    bool HasFocus() const override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void AddItem(const std::string& item) override;
    int ListCount() const override;
    std::string ListItem(int index) const override;
    int16_t ListIndex() const override;
    void SetListIndex(int32_t index) override;

    const ui::ControlSpec& layout() const { return layout_; }
    HWND window() const { return window_; }
    bool TakesFocus() const { return layout_.tabOrder >= 0; }
    // The user typed into a combo box's edit field: no entry stays selected.
    void ForgetListSelection();

private:
    void RequireComboBox(const char* action) const;

    FocusKeeper& form_;
    ui::ControlSpec layout_;
    // A child of the form's window, destroyed with it.
    HWND window_;
    // The control's name as a global atom, held by the window property kControlNameProperty.
    ATOM nameAtom_ = 0;
};

}  // namespace qor::win32
