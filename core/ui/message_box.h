// Modal message boxes as the add-in shows them. The enumerators carry the
// Win32 flag values so that a box's flags are buttons | icon, as the host's
// administrators know them (0: OK, no icon; 16: stop; 64: information).
#pragma once

#include <optional>
#include <string>

namespace qor::ui {

inline constexpr const char* kApplicationTitle = "QorSwitchTAXCategory";

enum class Buttons : int { Ok = 0, YesNo = 4 };
enum class Icon : int { None = 0, Stop = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class Answer { Ok, Yes, No };

struct Message {
    std::string text;
    // No title of its own: the box bears kApplicationTitle.
    std::optional<std::string> title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;

    std::string shownTitle() const { return title ? *title : std::string(kApplicationTitle); }
    int flags() const { return static_cast<int>(buttons) | static_cast<int>(icon); }
};

class MessageBoxPort {
public:
    virtual ~MessageBoxPort() = default;
    // Modal: returns when the user has closed the box. Yes is the first and
    // default button of a Yes/No box.
    virtual Answer Show(const Message& message) = 0;
};

}  // namespace qor::ui
