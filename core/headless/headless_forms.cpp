/*
 * Keeps each form's state in memory and lets queued scripts play the user. The backend gives every
 * form callbacks into its own script queues and observer, so it must outlive the forms it creates.
 * ShowModal takes the next script, loads the controls if needed, settles the focus, calls the
 * activate handler and runs the script. The script's typing, choosing, clicking and tabbing all
 * pass through UserFocus, where the validate handler of the control being left can stop them. The
 * focus is a single name held by the form, which the controls read and change through their back
 * reference.
 */
#include "headless/headless_forms.h"

#include <algorithm>
#include <stdexcept>

namespace qor::headless {

// --- HeadlessControl -------------------------------------------------------

HeadlessControl::HeadlessControl(HeadlessForm& form, const ui::ControlSpec& layout)
    : form_(form), layout_(layout), enabled_(layout.enabled) {
    // Combo and text boxes start empty; for the other kinds the caption is the initial text.
    if (layout.kind != ui::ControlKind::ComboBox && layout.kind != ui::ControlKind::TextBox) text_ = layout.caption;
}

void HeadlessControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    // A disabled window loses the focus, as it does on Windows.
    if (!enabled && form_.focused_ == layout_.name) form_.focused_.clear();
}

// The program's way to move the focus: no validate handler runs, and a refusal throws. As the form
// must be visible, a call from the load handler of a first show throws, while one from the
// activate handler can succeed.
void HeadlessControl::SetFocus() {
    if (!TakesFocus()) throw ui::FocusError("control " + layout_.name + " cannot take the focus");
    if (!enabled_) throw ui::FocusError("control " + layout_.name + " is disabled and cannot take the focus");
    if (!form_.visible_) throw ui::FocusError("form " + form_.layout_.name + " is not shown");
    form_.focused_ = layout_.name;
}

// Hide keeps the focused name for the next show, so the name alone does not prove that the control
// has the focus.
bool HeadlessControl::HasFocus() const { return form_.visible_ && form_.focused_ == layout_.name; }

void HeadlessControl::SetText(const std::string& text) {
    text_ = text;
    if (layout_.kind == ui::ControlKind::ComboBox) {
        // The first exact match becomes the selection: with entries A, B, B the text B gives index
        // 1. Without a match the text stays and the index is -1.
        const auto found = std::find(items_.begin(), items_.end(), text);
        listIndex_ = found == items_.end() ? int16_t{-1} : static_cast<int16_t>(found - items_.begin());
    }
}

void HeadlessControl::TypeText(const std::string& text) {
    text_ = text;
    if (layout_.kind == ui::ControlKind::ComboBox) listIndex_ = -1;
}

void HeadlessControl::AddItem(const std::string& item) {
    if (layout_.kind != ui::ControlKind::ComboBox) throw std::logic_error(layout_.name + " is not a combo box");
    items_.push_back(item);
}

std::string HeadlessControl::ListItem(int index) const {
    if (index < 0 || index >= ListCount()) throw std::out_of_range("no entry " + std::to_string(index) + " in " + layout_.name);
    return items_[static_cast<std::size_t>(index)];
}

void HeadlessControl::SetListIndex(int32_t index) {
    if (layout_.kind != ui::ControlKind::ComboBox) throw std::logic_error(layout_.name + " is not a combo box");
    if (index == -1) {
        listIndex_ = -1;
        text_.clear();
        return;
    }
    // The range is checked on the 32-bit value, before the narrowing below could turn a large
    // index into a valid one.
    if (index < 0 || index >= ListCount()) throw std::out_of_range("no entry " + std::to_string(index) + " in " + layout_.name);
    listIndex_ = static_cast<int16_t>(index);
    text_ = items_[static_cast<std::size_t>(index)];
}

// --- HeadlessForm ----------------------------------------------------------

HeadlessForm::HeadlessForm(const ui::FormSpec& layout, ui::FormHandlers handlers,
                           std::function<std::function<void(HeadlessForm&)>(const std::string&)> nextScript,
                           BusyObserver busyObserver)
    : layout_(layout),
      handlers_(std::move(handlers)),
      nextScript_(std::move(nextScript)),
      busyObserver_(std::move(busyObserver)) {}

void HeadlessForm::SetBusy(bool busy) noexcept {
    busy_ = busy;
    if (!busyObserver_) return;
    // The method is noexcept, so an exception that escaped from the observer would terminate the
    // process.
    try {
        busyObserver_(layout_.name, busy);
    } catch (...) {
        // A test's observer that fails must not change what the dialog does.
    }
}

// The reference is valid until the form is unloaded, which destroys the controls; a later load
// builds new ones.
HeadlessControl& HeadlessForm::control(const std::string& name) {
    if (!loaded_) throw std::out_of_range("form " + layout_.name + " is not loaded");
    const auto found = controls_.find(name);
    if (found == controls_.end()) throw std::out_of_range("no control " + name + " on " + layout_.name);
    return *found->second;
}

ui::Control& HeadlessForm::Find(const std::string& name) { return control(name); }

void HeadlessForm::Load() {
    for (const ui::ControlSpec& c : layout_.controls) controls_[c.name] = std::make_unique<HeadlessControl>(*this, c);
    // Set before the load handler runs, because the handler reaches controls through Find, which
    // throws on a form that is not loaded.
    loaded_ = true;
    ++loadCount_;
    if (handlers_.load) handlers_.load();
}

void HeadlessForm::ShowModal() {
    if (visible_) throw std::logic_error("form " + layout_.name + " is already shown");
    // Taken before anything is loaded, so a show without a queued script fails with the form
    // untouched and no handler called.
    std::function<void(HeadlessForm&)> script = nextScript_(layout_.name);
    try {
        // A form that was only hidden keeps its controls, texts and focus and does not run its
        // load handler again; an unloaded one starts afresh.
        if (!loaded_) Load();
        visible_ = true;
        ++showCount_;
        // With no focus kept from an earlier show, the enabled control with the lowest tab order
        // gets it: among 0 (disabled), 3 and 1, that is 1.
        if (focused_.empty()) {
            std::vector<const HeadlessControl*> order;
            for (const auto& [name, c] : controls_)
                if (c->TakesFocus() && c->Enabled()) order.push_back(c.get());
            std::sort(order.begin(), order.end(),
                      [](const HeadlessControl* a, const HeadlessControl* b) { return a->layout().tabOrder < b->layout().tabOrder; });
            if (!order.empty()) focused_ = order.front()->Name();
        }
        if (handlers_.activate) handlers_.activate();
        script(*this);
    } catch (...) {
        // Without this, a failed show would leave the form marked visible and the next ShowModal
        // would refuse to run.
        Unload();
        throw;
    }
    if (visible_) {
        Unload();
        throw std::logic_error("the script left form " + layout_.name + " shown");
    }
}

void HeadlessForm::Hide() { visible_ = false; }

void HeadlessForm::Unload() {
    visible_ = false;
    loaded_ = false;
    focused_.clear();
    controls_.clear();
}

void HeadlessForm::RequireShown(const char* action) const {
    if (!visible_) throw std::logic_error(std::string("cannot ") + action + ": form " + layout_.name + " is not shown");
}

bool HeadlessForm::UserFocus(const std::string& name) {
    RequireShown("move the focus");
    HeadlessControl& target = control(name);
    if (!target.TakesFocus() || !target.Enabled())
        throw std::logic_error("a user cannot put the focus on " + name + ": it is disabled or takes no focus");
    // Nothing is left, so nothing is validated: typing twice into the same box runs no handler in
    // between.
    if (focused_ == name) return true;
    if (!focused_.empty()) {
        const auto handler = handlers_.validate.find(focused_);
        if (handler != handlers_.validate.end() && handler->second) {
            bool cancel = false;
            handler->second(cancel);
            if (cancel) return false;
        }
    }
    // The handler may have hidden or unloaded the form. After an unload the target reference is
    // dangling, so only the name is used from here on.
    if (!visible_) return false;
    focused_ = name;
    return true;
}

bool HeadlessForm::UserType(const std::string& name, const std::string& text) {
    if (!UserFocus(name)) return false;
    control(name).TypeText(text);
    return true;
}

bool HeadlessForm::UserChoose(const std::string& name, int index) {
    if (!UserFocus(name)) return false;
    control(name).SetListIndex(index);
    return true;
}

bool HeadlessForm::UserClick(const std::string& name) {
    if (control(name).Kind() != ui::ControlKind::Button) throw std::logic_error(name + " is not a button");
    if (!UserFocus(name)) return false;
    const auto handler = handlers_.click.find(name);
    // The handler may unload the form, so no control is touched after it. A button without a
    // handler still counts as clicked.
    if (handler != handlers_.click.end() && handler->second) handler->second();
    return true;
}

bool HeadlessForm::UserTab() {
    RequireShown("tab");
    std::vector<const HeadlessControl*> order;
    for (const auto& [name, c] : controls_)
        if (c->TakesFocus() && c->Enabled()) order.push_back(c.get());
    if (order.empty()) return false;
    std::sort(order.begin(), order.end(),
              [](const HeadlessControl* a, const HeadlessControl* b) { return a->layout().tabOrder < b->layout().tabOrder; });
    auto current = std::find_if(order.begin(), order.end(), [&](const HeadlessControl* c) { return c->Name() == focused_; });
    // Wraps round: with tab orders 0, 2 and 5, the focus goes from 2 to 5 and from 5 to 0. A focus
    // that is empty or not in the list leads to the first control.
    const HeadlessControl* next = (current == order.end() || current + 1 == order.end()) ? order.front() : *(current + 1);
    return UserFocus(next->Name());
}

// --- HeadlessBackend -------------------------------------------------------

std::unique_ptr<ui::Form> HeadlessBackend::Create(const ui::FormSpec& layout, ui::FormHandlers handlers) {
    return std::make_unique<HeadlessForm>(layout, std::move(handlers), [this](const std::string& formName) {
        auto& queue = scripts_[formName];
        if (queue.empty()) throw std::logic_error("no script queued for a show of form " + formName);
        // Removed from the queue before it runs, so a script that leads to another show of the
        // same form name gets the next one.
        std::function<void(HeadlessForm&)> script = std::move(queue.front());
        queue.pop_front();
        return script;
    }, [this](const std::string& formName, bool busy) {
        // The observer is looked up at each change, so one set after the form was created is still
        // told.
        if (busyObserver_) busyObserver_(formName, busy);
    });
}

void HeadlessBackend::WhenShown(const std::string& formName, std::function<void(HeadlessForm&)> script) {
    scripts_[formName].push_back(std::move(script));
}

// A count above 0 after a run means that some expected show has not taken place.
std::size_t HeadlessBackend::pendingScripts() const {
    std::size_t n = 0;
    for (const auto& [name, queue] : scripts_) n += queue.size();
    return n;
}

}  // namespace qor::headless
