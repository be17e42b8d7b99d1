// Places in twips become pixels through the display's resolution; a control
// inside a frame is placed relative to the frame, so its place on the form
// is resolved in twips first and converted once (no doubled rounding).
#pragma once

#include <string>
#include <vector>

#include "ui/form.h"

namespace qor::win32 {

struct Dpi {
    int x = 96;
    int y = 96;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The resolution of the screen (GetDeviceCaps LOGPIXELSX/Y).
Dpi DisplayDpi();

int TwipsToPixels(int twips, int dpi);
PixelRect ToPixels(const ui::Twips& place, Dpi dpi);

// The control's place on the form, with the places of its enclosing frames
// added; throws std::invalid_argument for a parent the table lacks or a cycle.
ui::Twips PlaceOnForm(const ui::ControlSpec& control, const std::vector<ui::ControlSpec>& controls);

}  // namespace qor::win32
