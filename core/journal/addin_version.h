// The add-in's version as the journal writes it: the build's X.Y.Z.0, the
// file version of the DLL and the version of the packages that install it.
#pragma once

namespace qor::journal {

const char* AddinVersion();

}  // namespace qor::journal
