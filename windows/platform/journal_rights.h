// The rights of the journal file, one text for the add-in and the package:
// the writer gives them to a journal it creates, and the installer's tier
// checks that the package's row for the file it installs holds this very
// text. SYSTEM and Administrators full control; Users read and append
// (0x12008D: read data, attributes and extended attributes, append, read
// control, synchronize) and nothing that rewrites, cuts or deletes the file.
// OWNER RIGHTS gets the same and no more: without that entry, whoever creates
// the file (a standard user's first run, where the package did not) owns it
// and may always change its rights. Protected, so that a folder's inherited
// grants add nothing to it.
#pragma once

namespace qor::win32 {

inline constexpr wchar_t kJournalRightsSddl[] = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x12008D;;;BU)(A;;0x12008D;;;OW)";

}  // namespace qor::win32
