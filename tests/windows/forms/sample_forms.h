// The forms the test drives: one laid out like the new VAT rates dialog
// (frames, bordered labels, six rate boxes, four combo boxes, lines, two
// buttons, Greek captions) and a small one at a stored screen position.
#pragma once

#include <string>
#include <vector>

#include "ui/form.h"

namespace qor::win32::testing {

ui::FormSpec RatesFormSpec();
ui::FormSpec StoredPlaceFormSpec();
// The six rate boxes, in focus order.
std::vector<std::string> RateBoxes();
// Fifteen categories: more than the open list shows without scrolling.
std::vector<std::string> Categories();

}  // namespace qor::win32::testing
