// Loading a form: its window class, its font, the window and its controls.
#include "win32_form.h"

#include <algorithm>
#include <stdexcept>

#include "wide_text.h"

namespace qor::win32 {

namespace {

constexpr wchar_t kClassName[] = L"QorWin32Form";
// Ids count up from here in creation order. OnCommand finds the sender by its window, not by this
// number.
constexpr int kFirstControlId = 100;
// Entries a drop-down list shows before it scrolls.
constexpr int kVisibleListEntries = 14;
// Without WS_VISIBLE the window stays hidden through loading until Show, and without WS_THICKFRAME
// the user cannot resize it.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME;

// The class is registered once per module and shared by its forms. A registration that came in
// between the check and the call counts as success.
void EnsureWindowClass(HINSTANCE instance) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, kClassName, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32Form::WindowProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Windows expects a system colour as its index plus one here, since a null brush means no
    // background.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("the window class of the forms cannot be registered");
}

// Tahoma carries the Greek letters both on Windows and in Wine's own fonts.
UniqueFont CreateFormFont(Dpi dpi) {
    // A negative height asks for the character height without internal leading. 8 points at 96 dpi
    // are 10.67 pixels, so -11 is passed.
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
            // SS_NOPREFIX shows an ampersand in a label as it is, instead of underlining the next
            // letter.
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
    // The switch has no default, so a compiler can warn when a new kind lacks a case. A value
    // outside the enumeration ends here.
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
        // Each try corrects the field by the error still visible. For a wanted height of 21, a box
        // of 24 and a field of 16, it asks for 13. Four tries bound the loop if the box never
        // fits.
        for (int attempt = 0; attempt < 4 && height() != closedHeight; ++attempt) {
            asked += closedHeight - height();
            // A field cannot have zero or negative height, so the last setting stays.
            if (asked <= 0) break;
            SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), asked);
        }
    }
    RECT rect{};
    GetWindowRect(combo, &rect);
    const LRESULT entry = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
    const int entryHeight = entry == CB_ERR ? 16 : static_cast<int>(entry);
    // For a closed box of 21 pixels and entries of 16, the height asked for is 21 + 14 * 16 + 2 =
    // 247.
    SetWindowPos(combo, nullptr, 0, 0, rect.right - rect.left,
                 (rect.bottom - rect.top) + kVisibleListEntries * entryHeight + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

const wchar_t* Win32Form::WindowClassName() { return kClassName; }

// The font and the window must exist before CreateControls, which uses both. A failure at any step
// leaves the parts already made to the Unload in ShowModal.
void Win32Form::Load() {
    EnsureWindowClass(instance_);
    const Dpi dpi = DisplayDpi();
    font_ = CreateFormFont(dpi);
    const PixelRect client = ToPixels(layout_.place, dpi);
    // The table's place describes the client area, so the rectangle grows outwards by the caption
    // and borders. The styles must be the ones the window is created with, or the client size
    // comes out wrong.
    RECT outer{client.left, client.top, client.left + client.width, client.top + client.height};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
    const bool stored = layout_.start == ui::StartPosition::Stored;
    HWND created = CreateWindowExW(kFormExStyle, kClassName, WideFromUtf8(layout_.caption).c_str(), kFormStyle,
                                   stored ? outer.left : CW_USEDEFAULT, stored ? outer.top : CW_USEDEFAULT,
                                   outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance_,
                                   this);
    if (!created) throw std::runtime_error("the window of form " + layout_.name + " cannot be created");
    // WM_NCCREATE has already tied the window to this object, so messages sent during creation
    // reach Handle while window_ is still null.
    window_.reset(created);
    CreateControls();
    // Runs last, when Loaded is true and Find reaches every control. Showing a hidden form again
    // does not load it, so this runs again only after an unload.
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
    // Tab order counts only within the first rank; the others keep the table's order. A frame, a
    // label and controls with tabOrder 2 and 0 become 0, 2, label, frame.
    std::stable_sort(order.begin(), order.end(), [&](const ui::ControlSpec* a, const ui::ControlSpec* b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return rank(a) == 0 && a->tabOrder < b->tabOrder;
    });

    HWND previous = HWND_TOP;
    int id = kFirstControlId;
    for (const ui::ControlSpec* c : order) {
        // A second entry of the same name would replace the first in controls_, while the first
        // one's window stayed on the form.
        if (controls_.count(c->name)) throw std::logic_error("two controls named " + c->name + " on " + layout_.name);
        const PixelRect place = ToPixels(PlaceOnForm(*c, layout_.controls), dpi);
        const WindowRecipe recipe = RecipeFor(*c);
        // Text boxes and combo boxes start empty: their window text is the value, so the caption
        // is not used.
        const bool holdsText = c->kind == ui::ControlKind::TextBox || c->kind == ui::ControlKind::ComboBox;
        // A thin line can round down to 0 pixels, and the etched edge needs two.
        const int height = c->kind == ui::ControlKind::Line ? std::max(place.height, 2) : place.height;
        HWND child = CreateWindowExW(recipe.exStyle, recipe.className,
                                     holdsText ? L"" : WideFromUtf8(c->caption).c_str(), recipe.style, place.left,
                                     place.top, place.width, height, window_.get(),
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance_, nullptr);
        if (!child) throw std::runtime_error("control " + c->name + " of form " + layout_.name + " cannot be created");
        // The control uses the font without owning it, so font_ has to outlive the window. It is
        // set before FitComboBox, which measures a box whose height depends on the font.
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        // Puts the child directly behind the previous one, which turns the sorted order into the
        // z-order.
        SetWindowPos(child, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = child;
        if (c->kind == ui::ControlKind::ComboBox) FitComboBox(child, place.height);
        if (c->kind == ui::ControlKind::Line)
            SetWindowPos(child, nullptr, 0, 0, place.width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        controls_[c->name] = std::make_unique<Win32Control>(*this, *c, child);
    }
}

}  // namespace qor::win32
