// The form's life: made, shown modally by its own loop, hidden, unloaded.
#include "win32_form.h"

#include <stdexcept>
#include <utility>

namespace qor::win32 {

Win32Form::Win32Form(HINSTANCE instance, const ui::FormSpec& layout, ui::FormHandlers handlers)
    : instance_(instance), layout_(layout), handlers_(std::move(handlers)) {}

Win32Form::~Win32Form() { Unload(); }

ui::Control& Win32Form::Find(const std::string& name) {
    if (!Loaded()) throw std::out_of_range("form " + layout_.name + " is not loaded");
    const auto found = controls_.find(name);
    if (found == controls_.end()) throw std::out_of_range("no control " + name + " on " + layout_.name);
    return *found->second;
}

void Win32Form::ShowModal() {
    if (shown_) throw std::logic_error("form " + layout_.name + " is already shown");
    pending_ = nullptr;
    try {
        if (!Loaded()) Load();
        Show();
        // Once per show, with the window on the screen; not from
        // WM_ACTIVATE, which comes again whenever the window is reactivated.
        if (handlers_.activate) handlers_.activate();
    } catch (...) {
        Unload();
        throw;
    }
    RunModalLoop();
    if (pending_) {
        std::exception_ptr failure = std::exchange(pending_, nullptr);
        Unload();
        std::rethrow_exception(failure);
    }
}

void Win32Form::Show() {
    ShowWindow(window_.get(), SW_SHOWNORMAL);
    SetForegroundWindow(window_.get());
    UpdateWindow(window_.get());
    shown_ = true;
    RestoreFocus();
}

void Win32Form::RunModalLoop() {
    while (shown_ && !pending_) {
        MSG message{};
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) throw std::runtime_error("the message loop of form " + layout_.name + " failed");
        if (got == 0) {
            // The thread is quitting: the show ends, and the outer loop
            // still has to see the quit message.
            PostQuitMessage(static_cast<int>(message.wParam));
            Hide();
            break;
        }
        if (Intercept(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32Form::Hide() {
    if (shown_) {
        if (const Win32Control* focused = FocusedControl()) lastFocused_ = focused->Name();
    }
    shown_ = false;
    if (window_) ShowWindow(window_.get(), SW_HIDE);
}

void Win32Form::Unload() {
    shown_ = false;
    lastFocused_.clear();
    controls_.clear();
    if (window_) {
        HWND window = window_.release();
        // The window procedure no longer reaches this object while the
        // window is being destroyed.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    font_.reset();
}

void Win32Form::Forget() {
    // The window went away without Unload (destroyed by someone else).
    (void)window_.release();
    shown_ = false;
    lastFocused_.clear();
    controls_.clear();
    font_.reset();
}

}  // namespace qor::win32
