#include "win32_form.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "wide_text.h"

namespace qor::win32 {

namespace {

constexpr wchar_t kClassName[] = L"QorWin32Form";
constexpr int kFirstControlId = 100;
// Entries a drop-down list shows before it scrolls.
constexpr int kVisibleListEntries = 14;
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME;

void EnsureWindowClass(HINSTANCE instance) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, kClassName, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32Form::WindowProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("the window class of the forms cannot be registered");
}

// Tahoma carries the Greek letters both on Windows and in Wine's own fonts.
UniqueFont CreateFormFont(Dpi dpi) {
    HFONT font = CreateFontW(-MulDiv(8, dpi.y, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GREEK_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                             L"Tahoma");
    if (!font) throw std::runtime_error("the font of the forms cannot be created");
    return UniqueFont(font);
}

struct WindowRecipe {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

WindowRecipe RecipeFor(const ui::ControlSpec& c) {
    DWORD common = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    if (c.tabOrder >= 0) common |= WS_TABSTOP;
    if (!c.enabled) common |= WS_DISABLED;
    switch (c.kind) {
        case ui::ControlKind::Label:
            return {L"STATIC",
                    common | SS_NOPREFIX | (c.rightAligned ? DWORD{SS_RIGHT} : DWORD{SS_LEFT}) |
                        (c.border ? DWORD{SS_SUNKEN} : DWORD{0}),
                    0};
        case ui::ControlKind::Frame: return {L"BUTTON", common | BS_GROUPBOX, 0};
        case ui::ControlKind::Line: return {L"STATIC", common | SS_ETCHEDHORZ, 0};
        case ui::ControlKind::ComboBox:
            return {L"COMBOBOX", common | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0};
        case ui::ControlKind::TextBox: return {L"EDIT", common | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ui::ControlKind::Button: return {L"BUTTON", common | BS_PUSHBUTTON, 0};
    }
    throw std::logic_error("unknown kind of control " + c.name);
}

// A drop-down combo box takes the closed height from its font; the edit
// field is stretched so that the box stands as high as its table says, and
// the window height asked for is the closed box plus the open list.
void FitComboBox(HWND combo, int closedHeight) {
    const auto height = [combo] {
        RECT rect{};
        GetWindowRect(combo, &rect);
        return static_cast<int>(rect.bottom - rect.top);
    };
    const LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (field != CB_ERR) {
        // Adjusted by what the box shows, not by what the message reads
        // back: Wine reads back a different value than was set.
        int asked = static_cast<int>(field);
        for (int attempt = 0; attempt < 4 && height() != closedHeight; ++attempt) {
            asked += closedHeight - height();
            if (asked <= 0) break;
            SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), asked);
        }
    }
    RECT rect{};
    GetWindowRect(combo, &rect);
    const LRESULT entry = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
    const int entryHeight = entry == CB_ERR ? 16 : static_cast<int>(entry);
    SetWindowPos(combo, nullptr, 0, 0, rect.right - rect.left,
                 (rect.bottom - rect.top) + kVisibleListEntries * entryHeight + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Win32Form::Win32Form(HINSTANCE instance, const ui::FormSpec& layout, ui::FormHandlers handlers)
    : instance_(instance), layout_(layout), handlers_(std::move(handlers)) {}

Win32Form::~Win32Form() { Unload(); }

const wchar_t* Win32Form::WindowClassName() { return kClassName; }

ui::Control& Win32Form::Find(const std::string& name) {
    if (!Loaded()) throw std::out_of_range("form " + layout_.name + " is not loaded");
    const auto found = controls_.find(name);
    if (found == controls_.end()) throw std::out_of_range("no control " + name + " on " + layout_.name);
    return *found->second;
}

// --- loading ---------------------------------------------------------------

void Win32Form::Load() {
    EnsureWindowClass(instance_);
    const Dpi dpi = DisplayDpi();
    font_ = CreateFormFont(dpi);
    const PixelRect client = ToPixels(layout_.place, dpi);
    RECT outer{client.left, client.top, client.left + client.width, client.top + client.height};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
    const bool stored = layout_.start == ui::StartPosition::Stored;
    HWND created = CreateWindowExW(kFormExStyle, kClassName, WideFromUtf8(layout_.caption).c_str(), kFormStyle,
                                   stored ? outer.left : CW_USEDEFAULT, stored ? outer.top : CW_USEDEFAULT,
                                   outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance_,
                                   this);
    if (!created) throw std::runtime_error("the window of form " + layout_.name + " cannot be created");
    window_.reset(created);
    CreateControls();
    if (handlers_.load) handlers_.load();
}

void Win32Form::CreateControls() {
    const Dpi dpi = DisplayDpi();
    // Creation order is the z-order: the focus order first, then what takes
    // no focus, frames last so that what stands inside them is in front.
    std::vector<const ui::ControlSpec*> order;
    for (const ui::ControlSpec& c : layout_.controls) order.push_back(&c);
    const auto rank = [](const ui::ControlSpec* c) {
        if (c->tabOrder >= 0) return 0;
        return c->kind == ui::ControlKind::Frame ? 2 : 1;
    };
    std::stable_sort(order.begin(), order.end(), [&](const ui::ControlSpec* a, const ui::ControlSpec* b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return rank(a) == 0 && a->tabOrder < b->tabOrder;
    });

    HWND previous = HWND_TOP;
    int id = kFirstControlId;
    for (const ui::ControlSpec* c : order) {
        if (controls_.count(c->name)) throw std::logic_error("two controls named " + c->name + " on " + layout_.name);
        const PixelRect place = ToPixels(PlaceOnForm(*c, layout_.controls), dpi);
        const WindowRecipe recipe = RecipeFor(*c);
        const bool holdsText = c->kind == ui::ControlKind::TextBox || c->kind == ui::ControlKind::ComboBox;
        const int height = c->kind == ui::ControlKind::Line ? std::max(place.height, 2) : place.height;
        HWND child = CreateWindowExW(recipe.exStyle, recipe.className,
                                     holdsText ? L"" : WideFromUtf8(c->caption).c_str(), recipe.style, place.left,
                                     place.top, place.width, height, window_.get(),
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance_, nullptr);
        if (!child) throw std::runtime_error("control " + c->name + " of form " + layout_.name + " cannot be created");
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        SetWindowPos(child, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = child;
        if (c->kind == ui::ControlKind::ComboBox) FitComboBox(child, place.height);
        if (c->kind == ui::ControlKind::Line)
            SetWindowPos(child, nullptr, 0, 0, place.width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        controls_[c->name] = std::make_unique<Win32Control>(*this, *c, child);
    }
}

// --- showing ---------------------------------------------------------------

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

void Win32Form::RestoreFocus() {
    const auto kept = controls_.find(lastFocused_);
    if (kept != controls_.end() && kept->second->TakesFocus() && kept->second->Enabled()) {
        ::SetFocus(kept->second->window());
        return;
    }
    const std::vector<Win32Control*> order = TabOrder();
    if (order.empty()) {
        ::SetFocus(window_.get());
        return;
    }
    GiveFocus(*order.front());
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

// --- busy ----------------------------------------------------------------------

bool Win32Form::MouseOver(POINT& at) const {
    if (!window_ || !GetCursorPos(&at)) return false;
    const HWND under = WindowFromPoint(at);
    return under && (under == window_.get() || IsChild(window_.get(), under));
}

void Win32Form::SetBusy(bool busy) noexcept {
    busy_ = busy;
    POINT at{};
    if (!MouseOver(at)) return;
    // The work holds this thread, so no WM_SETCURSOR comes until it ends:
    // the cursor changes now, not at the next move of the mouse.
    if (busy) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        return;
    }
    // Afterwards the window under the mouse chooses again (an arrow, or the
    // text cursor of a text box), as a move of the mouse would make it.
    const HWND under = WindowFromPoint(at);
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    if (!SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(LOWORD(hit), WM_MOUSEMOVE)))
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
}

void Win32Form::Forget() {
    // The window went away without Unload (destroyed by someone else).
    (void)window_.release();
    shown_ = false;
    lastFocused_.clear();
    controls_.clear();
    font_.reset();
}

// --- focus -----------------------------------------------------------------

Win32Control* Win32Form::ControlOf(HWND window) const {
    if (!window_) return nullptr;
    while (window && window != window_.get()) {
        HWND parent = GetAncestor(window, GA_PARENT);
        if (parent == window_.get()) {
            for (const auto& [name, control] : controls_)
                if (control->window() == window) return control.get();
            return nullptr;
        }
        window = parent;
    }
    return nullptr;
}

Win32Control* Win32Form::FocusedControl() const {
    if (!window_) return nullptr;
    if (GetActiveWindow() != window_.get()) {
        // Another window (a message box) is active: the form's focus is the
        // control it will get back.
        const auto kept = controls_.find(lastFocused_);
        return kept == controls_.end() ? nullptr : kept->second.get();
    }
    return ControlOf(GetFocus());
}

void Win32Form::GiveFocus(Win32Control& control) {
    lastFocused_ = control.Name();
    ::SetFocus(control.window());
}

void Win32Form::ControlDisabled(const Win32Control& control) {
    if (lastFocused_ == control.Name()) lastFocused_.clear();
    if (window_ && ControlOf(GetFocus()) == &control) ::SetFocus(window_.get());
}

std::vector<Win32Control*> Win32Form::TabOrder() const {
    std::vector<Win32Control*> order;
    for (const auto& [name, control] : controls_)
        if (control->TakesFocus() && control->Enabled()) order.push_back(control.get());
    std::stable_sort(order.begin(), order.end(), [](const Win32Control* a, const Win32Control* b) {
        return a->layout().tabOrder < b->layout().tabOrder;
    });
    return order;
}

bool Win32Form::ValidateLeaving(const std::string& target) {
    const Win32Control* current = FocusedControl();
    if (!current || current->Name() == target) return true;
    const auto handler = handlers_.validate.find(current->Name());
    if (handler != handlers_.validate.end() && handler->second) {
        bool cancel = false;
        try {
            handler->second(cancel);
        } catch (...) {
            pending_ = std::current_exception();
            return false;
        }
        if (cancel) return false;
    }
    // The handler may have hidden the form or disabled the target.
    if (!shown_ || !Loaded()) return false;
    const auto found = controls_.find(target);
    return found != controls_.end() && found->second->Enabled();
}

bool Win32Form::MoveFocusByTab(bool backwards) {
    const std::vector<Win32Control*> order = TabOrder();
    if (order.empty()) return false;
    const Win32Control* current = FocusedControl();
    const auto at = std::find(order.begin(), order.end(), current);
    Win32Control* next = nullptr;
    if (at == order.end()) next = backwards ? order.back() : order.front();
    else if (backwards) next = at == order.begin() ? order.back() : *(at - 1);
    else next = at + 1 == order.end() ? order.front() : *(at + 1);
    if (next == current) return true;
    const std::string name = next->Name();
    if (!ValidateLeaving(name)) return false;
    Win32Control& target = *controls_.at(name);
    GiveFocus(target);
    // As the dialog manager does: tabbing into a text selects all of it.
    if (target.Kind() == ui::ControlKind::TextBox) SendMessageW(target.window(), EM_SETSEL, 0, -1);
    if (target.Kind() == ui::ControlKind::ComboBox) SendMessageW(target.window(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    return true;
}

bool Win32Form::Intercept(const MSG& message) {
    if (!window_ || !message.hwnd) return false;
    if (message.hwnd != window_.get() && GetAncestor(message.hwnd, GA_ROOT) != window_.get()) return false;
    switch (message.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN: {
            const Win32Control* target = ControlOf(message.hwnd);
            if (!target || !target->TakesFocus()) return false;
            // A disabled window gets no click of its own.
            if (!target->Enabled()) return true;
            // Cancelled: the press is dropped, so the release that follows
            // finds no pressed button and clicks nothing.
            return !ValidateLeaving(target->Name());
        }
        case WM_KEYDOWN:
            if (message.wParam == VK_TAB) {
                MoveFocusByTab(GetKeyState(VK_SHIFT) < 0);
                return true;
            }
            if (message.wParam == VK_RETURN) {
                Win32Control* focused = FocusedControl();
                if (focused && focused->Kind() == ui::ControlKind::Button) {
                    SendMessageW(focused->window(), BM_CLICK, 0, 0);
                    return true;
                }
            }
            return false;
        case WM_CHAR:
            // The Tab key moved the focus; its character belongs to no box.
            return message.wParam == L'\t';
        default: return false;
    }
}

// --- window procedure ------------------------------------------------------

template <typename Call>
void Win32Form::Guarded(Call&& call) {
    try {
        call();
    } catch (...) {
        pending_ = std::current_exception();
        shown_ = false;
        // Wakes the modal loop if the handler ran outside its dispatch.
        if (window_) PostMessageW(window_.get(), WM_NULL, 0, 0);
    }
}

void Win32Form::OnCommand(WPARAM wParam, LPARAM lParam) {
    HWND from = reinterpret_cast<HWND>(lParam);
    if (!from) return;
    Win32Control* control = ControlOf(from);
    if (!control) return;
    const UINT code = HIWORD(wParam);
    if (control->Kind() == ui::ControlKind::Button && code == BN_CLICKED) {
        const auto handler = handlers_.click.find(control->Name());
        if (handler != handlers_.click.end() && handler->second) {
            const std::function<void()> click = handler->second;
            Guarded(click);
        }
    } else if (control->Kind() == ui::ControlKind::ComboBox && code == CBN_EDITCHANGE) {
        control->ForgetListSelection();
    }
}

LRESULT Win32Form::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: OnCommand(wParam, lParam); return 0;
        case WM_SETCURSOR:
            // The controls ask their parent first: the whole form shows the wait.
            if (busy_) {
                SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
                return TRUE;
            }
            break;
        case WM_CLOSE:
            // The close box unloads; the next show loads afresh.
            Unload();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (const Win32Control* focused = ControlOf(GetFocus())) lastFocused_ = focused->Name();
            } else if (shown_ && controls_.count(lastFocused_)) {
                const Win32Control& kept = *controls_.at(lastFocused_);
                if (kept.Enabled()) {
                    ::SetFocus(kept.window());
                    return 0;
                }
            }
            break;
        case WM_NCDESTROY: Forget(); break;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32Form::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    // Nothing may unwind through the system's code that called us.
    try {
        return form->Handle(window, message, wParam, lParam);
    } catch (...) {
        if (!form->pending_) form->pending_ = std::current_exception();
        form->shown_ = false;
        return 0;
    }
}

}  // namespace qor::win32
