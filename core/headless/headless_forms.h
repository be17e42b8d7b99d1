// The form toolkit in memory, with the focus and validate rules of the real
// one, and the actions a user takes (type, choose, click, tab, close box).
// Each modal show runs the script queued for that form name; the script must
// end the show (a click on a button that hides or unloads, or the close box).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/form.h"

namespace qor::headless {

class HeadlessForm;

class HeadlessControl : public ui::Control {
public:
    HeadlessControl(HeadlessForm& form, const ui::ControlSpec& layout);

    const std::string& Name() const override { return layout_.name; }
    ui::ControlKind Kind() const override { return layout_.kind; }
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override;
    void SetFocus() override;
    bool HasFocus() const override;
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override;
    void AddItem(const std::string& item) override;
    int ListCount() const override { return static_cast<int>(items_.size()); }
    std::string ListItem(int index) const override;
    int16_t ListIndex() const override { return listIndex_; }
    void SetListIndex(int32_t index) override;

    const ui::ControlSpec& layout() const { return layout_; }
    bool TakesFocus() const { return layout_.tabOrder >= 0; }
    // The user types into the edit field: a combo box loses its selection.
    void TypeText(const std::string& text);

private:
    HeadlessForm& form_;
    ui::ControlSpec layout_;
    bool enabled_;
    std::string text_;
    std::vector<std::string> items_;
    int16_t listIndex_ = -1;
};

class HeadlessForm : public ui::Form {
public:
    using BusyObserver = std::function<void(const std::string& formName, bool busy)>;

    HeadlessForm(const ui::FormSpec& layout, ui::FormHandlers handlers,
                 std::function<std::function<void(HeadlessForm&)>(const std::string&)> nextScript,
                 BusyObserver busyObserver = {});

    ui::Control& Find(const std::string& name) override;
    void ShowModal() override;
    void Hide() override;
    void Unload() override;
    bool Loaded() const override { return loaded_; }
    bool Visible() const override { return visible_; }
    void SetBusy(bool busy) noexcept override;

    // Whether the wait cursor would show over the form now.
    bool busy() const { return busy_; }

    // --- what a user does ---
    // Moves the focus there as a click or a tab would (validate rule); false
    // when a validate handler kept the focus where it was.
    bool UserFocus(const std::string& name);
    // Focus moves to the box, then its whole text is replaced.
    bool UserType(const std::string& name, const std::string& text);
    // Focus moves to the combo box, then the entry is chosen from the list.
    bool UserChoose(const std::string& name, int index);
    // Focus moves to the button, then its click handler runs; a cancelled
    // validate swallows the click (false).
    bool UserClick(const std::string& name);
    // Tab: the next enabled control in the focus order.
    bool UserTab();
    void UserCloseBox() { Unload(); }

    const ui::FormSpec& layout() const { return layout_; }
    std::string FocusedControl() const { return focused_; }
    HeadlessControl& control(const std::string& name);
    int showCount() const { return showCount_; }
    int loadCount() const { return loadCount_; }

private:
    friend class HeadlessControl;
    void Load();
    void RequireShown(const char* action) const;

    ui::FormSpec layout_;
    ui::FormHandlers handlers_;
    std::function<std::function<void(HeadlessForm&)>(const std::string&)> nextScript_;
    BusyObserver busyObserver_;
    std::map<std::string, std::unique_ptr<HeadlessControl>> controls_;
    std::string focused_;
    bool loaded_ = false;
    bool visible_ = false;
    bool busy_ = false;
    int showCount_ = 0;
    int loadCount_ = 0;
};

class HeadlessBackend : public ui::FormBackend {
public:
    std::unique_ptr<ui::Form> Create(const ui::FormSpec& layout, ui::FormHandlers handlers) override;

    // The script for the next modal show of the form of that name. A show
    // with no script queued throws std::logic_error.
    void WhenShown(const std::string& formName, std::function<void(HeadlessForm&)> script);
    std::size_t pendingScripts() const;
    // Told of every change of the busy state of any form of this backend, in
    // the order of the host calls and messages around it.
    void OnBusyChange(HeadlessForm::BusyObserver observer) { busyObserver_ = std::move(observer); }

private:
    std::map<std::string, std::deque<std::function<void(HeadlessForm&)>>> scripts_;
    HeadlessForm::BusyObserver busyObserver_;
};

}  // namespace qor::headless
