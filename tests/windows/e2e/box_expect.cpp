/*
 * Takes the next message box from first sight to answer and turns it into one check, in which
 * text, title, button count and icon must all match.
 */
#include "e2e/box_expect.h"

#include "e2e/e2e_context.h"

namespace qor::e2e {

void MeetBox(Context& context, const std::string& what, const ExpectedBox& expected, int answerId,
             const std::string& picture) {
    const auto box = win32::driver::WaitForMessageBox();
    if (!picture.empty()) context.Picture(box.window, picture);
    const bool same = box.text == expected.text && box.title == expected.title &&
                      box.buttons.size() == expected.buttons && box.icon == expected.icon;
    context.checks.expect(same, what,
                          "saw \"" + box.text + "\" titled \"" + box.title + "\", " +
                              std::to_string(box.buttons.size()) + " buttons, icon " + std::to_string(box.icon));
    // Answered even after a mismatch, so one wrong text does not leave the box open.
    win32::driver::Answer(box, answerId);
}

}  // namespace qor::e2e
