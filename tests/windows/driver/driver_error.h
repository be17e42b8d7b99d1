// A step of a driven dialog that could not be done: a window that did not
// appear in time, a control that is not there.
#pragma once

#include <stdexcept>

namespace qor::win32::driver {

class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qor::win32::driver
