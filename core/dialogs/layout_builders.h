// Short builders for the rows of a dialog's control table.
#pragma once

#include <string>

#include "ui/form.h"

namespace qor::dialogs::layout {

// An empty parent puts the label directly on the form; otherwise it names the frame that holds it.
// The tab order keeps its ControlSpec default, as only Focusable sets one.
inline ui::ControlSpec Label(std::string name, std::string caption, ui::Twips place, std::string parent = "",
                             bool border = false) {
    ui::ControlSpec c;
    c.name = std::move(name);
    c.kind = ui::ControlKind::Label;
    c.caption = std::move(caption);
    c.place = place;
    c.parent = std::move(parent);
    c.border = border;
    return c;
}

// Takes no parent, so a frame made here cannot be placed inside another one.
inline ui::ControlSpec Frame(std::string name, std::string caption, ui::Twips place) {
    ui::ControlSpec c;
    c.name = std::move(name);
    c.kind = ui::ControlKind::Frame;
    c.caption = std::move(caption);
    c.place = place;
    return c;
}

// The parent has no default here, so each caller must state one. A height of 0 in place gives a
// horizontal rule.
inline ui::ControlSpec Line(std::string name, ui::Twips place, std::string parent) {
    ui::ControlSpec c;
    c.name = std::move(name);
    c.kind = ui::ControlKind::Line;
    c.place = place;
    c.parent = std::move(parent);
    return c;
}

// A control that takes the focus, at tabOrder in the focus order.
inline ui::ControlSpec Focusable(std::string name, ui::ControlKind kind, std::string caption, ui::Twips place,
                                 int tabOrder, std::string parent = "") {
    ui::ControlSpec c;
    c.name = std::move(name);
    c.kind = kind;
    c.caption = std::move(caption);
    c.place = place;
    // The caller picks the number, so inserting a control in the middle means renumbering those
    // after it.
    c.tabOrder = tabOrder;
    c.parent = std::move(parent);
    return c;
}

}  // namespace qor::dialogs::layout
