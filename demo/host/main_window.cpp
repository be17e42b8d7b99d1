/*
 * Builds the demo window, fills its two lists from the database and runs the add-in's procedures
 * from its buttons. Clicks and posted run messages both reach Run through the window procedure.
 * Run takes the rights and the selected keys from the controls, calls the add-in with the window
 * disabled, then refreshes the lists, writes the status line and reports the outcome. The item
 * list and itemKeys_ must stay in step, since a row number is the only link from a selected line
 * to its record key.
 */
#include "main_window.h"

#include <commctrl.h>

#include <stdexcept>

#include "host_adapters/wide_text.h"
#include "standin/host_objects/host_objects.h"
#include "host_overview.h"
#include "list_selection.h"

namespace qor::demo {
namespace {

using win32::Utf8ToWide;

constexpr wchar_t kClassName[] = L"QorDemoHostWindow";
constexpr int kClientWidth = 900;
constexpr int kClientHeight = 600;

// The empty result covers a value outside the enumeration, which is possible because Handle casts
// a message's wParam to Procedure.
const char* ButtonCaptionOf(Procedure procedure) {
    switch (procedure) {
        case Procedure::NewVatRates: return kNewVatButton;
        case Procedure::RestoreCategories: return kRestoreButton;
        case Procedure::ItemVatCategory: return kItemVatButton;
    }
    return "";
}

// The column structure takes a writable pointer, so the title is converted into a local string; it
// only has to live until SendMessageW returns.
void AddColumn(HWND list, int index, const char* title, int width, bool right = false) {
    std::wstring text = Utf8ToWide(title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = right ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = width;
    column.pszText = text.data();
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

// Column 0 inserts the row and the other columns fill in an existing one. Callers must therefore
// set column 0 first and add rows in ascending order, as Refresh does.
void SetCell(HWND list, int row, int column, const std::string& utf8) {
    std::wstring text = Utf8ToWide(utf8);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = text.data();
    if (column == 0) SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    else SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// Registering the same class name twice in a process fails, so a later window reuses the class
// already there.
void EnsureWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, kClassName, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour used as a class background is given as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc)) throw std::runtime_error("the window class of the demo host cannot be registered");
}

}  // namespace

// The order matters: the common controls and the window class must exist before the window, the
// window before its children, and the children before the check boxes are set and Refresh fills
// the lists. Any failure throws.
MainWindow::MainWindow(HINSTANCE instance, std::shared_ptr<standin::StandinSession> session, UserRights rights)
    : instance_(instance), session_(std::move(session)) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    EnsureWindowClass(instance_, WindowProcedure);
    // The controls use this font without owning it. font_ is declared before window_, so it is
    // destroyed after it.
    font_.reset(CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GREEK_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    // The constants give the client area. The rectangle is enlarged by the borders and caption of
    // the same style that the window is created with, so the children's coordinates fit.
    RECT outer{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    // The last argument hands this object to WindowProcedure, which picks it up in WM_NCCREATE.
    HWND created = CreateWindowExW(0, kClassName, Utf8ToWide(kMainCaption).c_str(), style, 20, 20,
                                   outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance_,
                                   this);
    if (!created) throw std::runtime_error("the window of the demo host cannot be created");
    window_.reset(created);
    CreateChildren();
    SendMessageW(Child(kAdminId), BM_SETCHECK, rights.administrator ? BST_CHECKED : BST_UNCHECKED, 0);
    // The box holds only two states, so a starting level of 600 is checked here and read back by
    // Rights as 503.
    SendMessageW(Child(kLevelId), BM_SETCHECK, rights.sessionLevel > 502 ? BST_CHECKED : BST_UNCHECKED, 0);
    Refresh();
}

void MainWindow::CreateChildren() {
    // For a child window the menu parameter carries the control's identifier, by which Child finds
    // it later.
    const auto make = [&](DWORD exStyle, const wchar_t* kind, const std::string& caption, DWORD style, int x, int y,
                          int w, int h, int id) {
        HWND child = CreateWindowExW(exStyle, kind, Utf8ToWide(caption).c_str(), WS_CHILD | WS_VISIBLE | style, x, y,
                                     w, h, window_.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     instance_, nullptr);
        if (!child) throw std::runtime_error("a control of the demo host cannot be created");
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        return child;
    };
    make(0, L"STATIC", "Φορολογικές κατηγορίες συναλλασσομένων, οι συντελεστές ΦΠΑ τους και η χρήση τους", 0, 10, 8,
         880, 18, kCategoriesLabelId);
    HWND categories = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, "", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 10,
                           28, 880, 250, kCategoriesId);
    // A mask of 0 applies the styles in the last argument without limiting which ones change.
    SendMessageW(categories, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The column numbers here are the ones Refresh writes to; change both together.
    AddColumn(categories, 0, "Κωδ.", 45, true);
    AddColumn(categories, 1, "Φορολογική κατηγορία", 230);
    AddColumn(categories, 2, "Συντελεστές ΦΠΑ (Κ/Μ/Υ/Α)", 200);
    AddColumn(categories, 3, "Πελάτες", 75, true);
    AddColumn(categories, 4, "Προμηθευτές", 95, true);
    AddColumn(categories, 5, "Πωλήσεις", 85, true);
    AddColumn(categories, 6, "Αγορές", 70, true);

    make(0, L"STATIC", "Είδη (επιλέξτε μία ή περισσότερες γραμμές)", 0, 10, 290, 600, 18, kItemsLabelId);
    // Without LVS_SINGLESEL several rows can be selected. LVS_SHOWSELALWAYS keeps them marked when
    // the focus moves to a button.
    HWND items = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, "", LVS_REPORT | LVS_SHOWSELALWAYS, 10, 310, 610, 240,
                      kItemsId);
    SendMessageW(items, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    AddColumn(items, 0, "Κωδικός", 85);
    AddColumn(items, 1, "Περιγραφή", 245);
    AddColumn(items, 2, "Κατηγορία ΦΠΑ", 110);
    AddColumn(items, 3, "Ομάδα", 150);

    make(0, L"BUTTON", kNewVatButton, BS_PUSHBUTTON | WS_TABSTOP, 635, 310, 255, 32, kNewVatId);
    make(0, L"BUTTON", kRestoreButton, BS_PUSHBUTTON | WS_TABSTOP, 635, 350, 255, 32, kRestoreId);
    make(0, L"BUTTON", kItemVatButton, BS_PUSHBUTTON | WS_TABSTOP, 635, 390, 255, 32, kItemVatId);
    make(0, L"BUTTON", kAdminCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 640, 440, 250, 22, kAdminId);
    make(0, L"BUTTON", kLevelCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 640, 466, 250, 22, kLevelId);
    make(0, L"BUTTON", "Ανανέωση", BS_PUSHBUTTON | WS_TABSTOP, 635, 510, 120, 28, kRefreshId);
    make(WS_EX_STATICEDGE, L"STATIC", "", SS_LEFTNOWORDWRAP, 10, 562, 880, 24, kStatusId);
}

void MainWindow::Show(int showCommand) {
    ShowWindow(window_.get(), showCommand);
    UpdateWindow(window_.get());
}

// Throws when a read fails. The categories come first, so a failure there leaves the item list and
// its keys as they were.
void MainWindow::Refresh() {
    HWND categories = Child(kCategoriesId);
    SendMessageW(categories, LVM_DELETEALLITEMS, 0, 0);
    const auto rows = ReadTaxCategories(*session_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i);
        const TaxCategoryRow& row = rows[i];
        SetCell(categories, r, 0, std::to_string(row.code));
        SetCell(categories, r, 1, row.name);
        SetCell(categories, r, 2, row.rates);
        SetCell(categories, r, 3, std::to_string(row.customers));
        SetCell(categories, r, 4, std::to_string(row.suppliers));
        SetCell(categories, r, 5, std::to_string(row.salesDocuments));
        SetCell(categories, r, 6, std::to_string(row.purchaseDocuments));
    }
    HWND items = Child(kItemsId);
    SendMessageW(items, LVM_DELETEALLITEMS, 0, 0);
    // The keys are cleared along with the rows before the read, so if ReadItems throws, both are
    // empty and still agree.
    itemKeys_.clear();
    const auto itemRows = ReadItems(*session_);
    for (std::size_t i = 0; i < itemRows.size(); ++i) {
        const int r = static_cast<int>(i);
        SetCell(items, r, 0, itemRows[i].code);
        SetCell(items, r, 1, itemRows[i].name);
        SetCell(items, r, 2, itemRows[i].vatCategory);
        SetCell(items, r, 3, itemRows[i].group);
        itemKeys_.push_back(itemRows[i].key);
    }
}

// Keys come in row order. With keys {10, 11, 12, 13} and rows 1 and 3 selected, the result is {11,
// 13}.
std::vector<int64_t> MainWindow::SelectedKeys() const {
    std::vector<int64_t> keys;
    HWND items = Child(kItemsId);
    int row = -1;
    // The search starts after the given row, so -1 begins at the top; a negative answer means no
    // further selected row.
    while ((row = static_cast<int>(SendMessageW(items, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0)
        if (row < static_cast<int>(itemKeys_.size())) keys.push_back(itemKeys_[static_cast<std::size_t>(row)]);
    return keys;
}

UserRights MainWindow::Rights() const {
    UserRights rights;
    rights.administrator = SendMessageW(Child(kAdminId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    rights.sessionLevel = SendMessageW(Child(kLevelId), BM_GETCHECK, 0, 0) == BST_CHECKED ? 503 : 502;
    return rights;
}

void MainWindow::SetStatus(const std::string& text) { SetWindowTextW(Child(kStatusId), Utf8ToWide(text).c_str()); }

// Does not return until the add-in's call is over. A std::exception from that call or from the
// refresh ends up in the status line, not with the caller.
CallOutcome MainWindow::Run(Procedure procedure) {
    const UserRights rights = Rights();
    // The rights are copied into the session for this one call, so changes to the check boxes
    // count from the next run.
    auto session = std::make_shared<RightsSession>(session_, rights);
    // Read before the call, because Refresh deletes the rows and their selection with them; the
    // final status line still needs these keys.
    const std::vector<int64_t> keys = SelectedKeys();
    const win32::ComPtr<IDispatch> hostSession = win32::ExposeSession(session);
    win32::ComPtr<IDispatch> selection;
    // The other procedures get a null selection.
    if (procedure == Procedure::ItemVatCategory)
        selection = win32::ExposeSelection(std::make_shared<ListSelection>(session, keys));
    SetStatus(std::string("«") + ButtonCaptionOf(procedure) + "»: " + win32::WideToUtf8(EntryMethodOf(procedure)) +
              (procedure == Procedure::ItemVatCategory ? " με τα είδη " + JoinKeys(keys) : std::string()) + "...");
    // The host's window waits while the add-in's dialog is up, as under any modal dialog.
    EnableWindow(window_.get(), FALSE);
    CallOutcome outcome;
    try {
        outcome = CallAddin(procedure, hostSession.get(), selection.get(), nullptr);
    } catch (const std::exception& e) {
        // Turning the exception into text lets the steps below run after a failure too; otherwise
        // the window would stay disabled.
        outcome.failure = e.what();
    }
    // Enabled before it is brought forward, since a disabled window takes no keyboard or mouse
    // input.
    EnableWindow(window_.get(), TRUE);
    SetForegroundWindow(window_.get());
    std::string refreshFailure;
    // A failed refresh is added to the status text and does not alter the outcome of the
    // procedure.
    try {
        Refresh();
    } catch (const std::exception& e) {
        refreshFailure = std::string(" Τα δεδομένα δεν ανανεώθηκαν: ") + e.what();
    }
    SetStatus(std::string("«") + ButtonCaptionOf(procedure) + "»: " +
              (outcome.ok ? win32::WideToUtf8(EntryMethodOf(procedure)) + " επέστρεψε " + std::to_string(outcome.result)
                          : "σφάλμα: " + outcome.failure) +
              (procedure == Procedure::ItemVatCategory ? " (είδη " + JoinKeys(keys) + ")" : std::string()) +
              refreshFailure);
    // Called last, after failures as well, so the callback finds the lists and status already
    // updated and the window enabled.
    if (done_) done_(procedure, outcome);
    return outcome;
}

// Bridges the static callback to the object whose pointer is kept in the window's user data.
LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // window_ is still empty while CreateWindowExW runs, so messages sent during creation get
    // default handling; Handle relies on window_ being set.
    if (self && self->window_) return self->Handle(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // The check boxes also send BN_CLICKED. They match no case and toggle by themselves.
            if (HIWORD(wParam) == BN_CLICKED) {
                switch (LOWORD(wParam)) {
                    case kNewVatId: Run(Procedure::NewVatRates); return 0;
                    case kRestoreId: Run(Procedure::RestoreCategories); return 0;
                    case kItemVatId: Run(Procedure::ItemVatCategory); return 0;
                    case kRefreshId:
                        // Refresh can throw, and an exception must not travel out of a window
                        // procedure into the system's code.
                        try {
                            Refresh();
                            SetStatus("Τα δεδομένα ανανεώθηκαν.");
                        } catch (const std::exception& e) {
                            SetStatus(e.what());
                        }
                        return 0;
                }
            }
            break;
        // Posting this message lets another thread start a procedure without waiting for it, while
        // Run still executes on the window's own thread.
        case kRunProcedureMessage:
            Run(static_cast<Procedure>(wParam));
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    // WM_CLOSE also ends up here: default handling destroys the window, and the resulting
    // WM_DESTROY ends the message loop.
    return DefWindowProcW(window_.get(), message, wParam, lParam);
}

}  // namespace qor::demo
