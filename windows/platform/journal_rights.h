// The rights of the journal file, one text for the add-in and the package:
// the writer gives them to a journal it creates, and the installer's tier
// checks that the package's row for the file it installs holds this very
// text. SYSTEM and Administrators full control; Users read and append
// (0x12008D: read data, attributes and extended attributes, append, read
// control, synchronize) and nothing that rewrites, cuts or deletes the file.
// Protected, so that a folder's inherited grants add nothing to it.
#pragma once

namespace qor::win32 {

inline constexpr wchar_t kJournalRightsSddl[] = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x12008D;;;BU)";

}  // namespace qor::win32
