// The demo host's one window: the tax categories with their rates and
// usage, the items in a list with several rows selectable, the three
// procedures of the add-in, and the user's rights as two check boxes.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin_caller.h"
#include "forms/window_handles.h"
#include "rights_session.h"
#include "standin/standin_session.h"

namespace qor::demo {

// Captions the user (and the walk-through) finds the window and its buttons by.
inline constexpr char kMainCaption[] = "Δοκιμαστικό ERP - Φορολογικές κατηγορίες και είδη";
inline constexpr char kNewVatButton[] = "Εφαρμογή νέων συντελεστών ΦΠΑ";
inline constexpr char kRestoreButton[] = "Επαναφορά κατηγοριών";
inline constexpr char kItemVatButton[] = "Μεταβολή κατηγορίας ΦΠΑ ειδών";
inline constexpr char kAdminCheck[] = "Διαχειριστής (administrator)";
inline constexpr char kLevelCheck[] = "Επίπεδο χρήστη 503 (αλλιώς 502)";

// Child window identifiers.
enum ControlId : int {
    kCategoriesId = 101,
    kItemsId,
    kNewVatId,
    kRestoreId,
    kItemVatId,
    kAdminId,
    kLevelId,
    kRefreshId,
    kStatusId,
    kCategoriesLabelId,
    kItemsLabelId,
};

// Posted to the window to run a procedure (wParam: the Procedure), as a
// click on its button does.
inline constexpr UINT kRunProcedureMessage = WM_APP + 1;

class MainWindow {
public:
    MainWindow(HINSTANCE instance, std::shared_ptr<standin::StandinSession> session, UserRights rights);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND window() const { return window_.get(); }
    void Show(int showCommand);
    // Reads the categories and items again.
    void Refresh();
    // Calls the add-in's entry method; returns when its dialog has closed.
    CallOutcome Run(Procedure procedure);
    // The keys (material.aa) of the selected item rows.
    std::vector<int64_t> SelectedKeys() const;
    UserRights Rights() const;
    // After every procedure, with what it gave.
    void OnProcedureDone(std::function<void(Procedure, const CallOutcome&)> callback) { done_ = std::move(callback); }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateChildren();
    HWND Child(int id) const { return GetDlgItem(window_.get(), id); }
    void SetStatus(const std::string& text);

    HINSTANCE instance_;
    std::shared_ptr<standin::StandinSession> session_;
    std::vector<int64_t> itemKeys_;  // by row of the item list
    win32::UniqueFont font_;
    win32::UniqueWindow window_;
    std::function<void(Procedure, const CallOutcome&)> done_;
};

}  // namespace qor::demo
