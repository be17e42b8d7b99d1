// A form as a real top-level window without an owner, shown modally by its
// own message loop: nothing of the host is disabled. The loop is where the
// validate rule lives: a message that would move the focus to another
// control (a click, Tab) is held back until the focused control's validate
// handler has allowed it. Handlers that run inside the window procedure never
// let an exception through it; it comes back from ShowModal instead.
#pragma once

#include <windows.h>

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "twips_layout.h"
#include "ui/form.h"
#include "win32_control.h"
#include "window_handles.h"

namespace qor::win32 {

class Win32Form : public ui::Form, public FocusKeeper {
public:
    Win32Form(HINSTANCE instance, const ui::FormSpec& layout, ui::FormHandlers handlers);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    ui::Control& Find(const std::string& name) override;
    void ShowModal() override;
    void Hide() override;
    void Unload() override;
    bool Loaded() const override { return window_ != nullptr; }
    bool Visible() const override { return shown_; }
    void SetBusy(bool busy) noexcept override;

    // The form's top-level window while loaded (tests place input with it).
    HWND window() const { return window_.get(); }
    Win32Control* FocusedControl() const override;
    Win32Control* ControlOf(HWND window) const;

    void GiveFocus(Win32Control& control) override;
    void ControlDisabled(const Win32Control& control) override;

    static const wchar_t* WindowClassName();
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Load();
    void Show();
    void CreateControls();
    void RunModalLoop();
    // True when the message is to be dropped: it would have moved the focus
    // and the validate handler cancelled, or it was a Tab handled here.
    bool Intercept(const MSG& message);
    bool MoveFocusByTab(bool backwards);
    // Runs the validate handler of the focused control before the focus goes
    // to target; false when the move is not to happen.
    bool ValidateLeaving(const std::string& target);
    std::vector<Win32Control*> TabOrder() const;
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RestoreFocus();
    // Whether the mouse is over the form or one of its controls now.
    bool MouseOver(POINT& at) const;
    void Forget();
    void OnCommand(WPARAM wParam, LPARAM lParam);
    // Runs a handler; an exception ends the modal show and waits in pending_.
    template <typename Call>
    void Guarded(Call&& call);

    HINSTANCE instance_;
    ui::FormSpec layout_;
    ui::FormHandlers handlers_;
    UniqueFont font_;
    UniqueWindow window_;
    std::map<std::string, std::unique_ptr<Win32Control>> controls_;
    // The control to give the focus back to when the form is shown again or
    // becomes the active window again.
    std::string lastFocused_;
    bool shown_ = false;
    bool busy_ = false;
    std::exception_ptr pending_;
};

}  // namespace qor::win32
