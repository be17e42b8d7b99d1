/*
 * Scales twips from the form table to device pixels. PlaceOnForm sums the offsets of the enclosing
 * frames, and ToPixels scales the result with the resolution from DisplayDpi.
 */
#include "twips_layout.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "window_handles.h"

namespace qor::win32 {

Dpi DisplayDpi() {
    const ScreenDc screen;
    // Without a screen DC the defaults of Dpi, 96 by 96, apply.
    if (!screen.get()) return {};
    return {GetDeviceCaps(screen.get(), LOGPIXELSX), GetDeviceCaps(screen.get(), LOGPIXELSY)};
}

// An inch has 1440 twips. MulDiv rounds to the nearest pixel: 100 twips at 96 dpi are 6.67, so 7.
int TwipsToPixels(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

PixelRect ToPixels(const ui::Twips& place, Dpi dpi) {
    return {TwipsToPixels(place.left, dpi.x), TwipsToPixels(place.top, dpi.y), TwipsToPixels(place.width, dpi.x),
            TwipsToPixels(place.height, dpi.y)};
}

ui::Twips PlaceOnForm(const ui::ControlSpec& control, const std::vector<ui::ControlSpec>& controls) {
    ui::Twips place = control.place;
    std::string parent = control.parent;
    std::size_t depth = 0;
    while (!parent.empty()) {
        // A chain without repeats climbs at most controls.size() frames, so one step more proves a
        // cycle.
        if (++depth > controls.size()) throw std::invalid_argument("frames of " + control.name + " form a cycle");
        const auto frame = std::find_if(controls.begin(), controls.end(),
                                        [&](const ui::ControlSpec& c) { return c.name == parent; });
        if (frame == controls.end()) throw std::invalid_argument("no frame " + parent + " for " + control.name);
        place.left += frame->place.left;
        place.top += frame->place.top;
        parent = frame->parent;
    }
    return place;
}

}  // namespace qor::win32
