#include "journal/addin_version.h"

namespace qor::journal {

// QOR_ADDIN_VERSION comes from the build (the top-level CMakeLists.txt).
const char* AddinVersion() { return QOR_ADDIN_VERSION; }

}  // namespace qor::journal
