// What Windows tells and lets the journal do: the local time with its offset,
// the user and the computer, and the append of one whole record to a file
// that other processes append to as well. Kernel32 and advapi32 only, so that
// the companion's Windows build compiles it in as the DLL does.
#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "journal/file_journal.h"
#include "journal/journal_port.h"
#include "journal/locked_append.h"

namespace qor::win32 {

journal::Stamp JournalStamp();

// What the journal's handle asks for, and no more: append, and read for the
// lock (LockFileEx refuses a handle without read or write access) and for
// the look at the last byte. Never FILE_WRITE_DATA: the package grants the
// users of the machine append and read on the journal, not a rewrite.
constexpr DWORD kJournalAccess = FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// The call's name, the system's text of code (in the user's language) and the code.
std::string SystemErrorText(const char* call, DWORD code);

// The rights a journal gets when the writer creates it. Package: the
// package's own (kJournalRightsSddl), where every user's runs meet. Inherited:
// its folder's, where the journal is one user's or one command's own.
enum class NewJournalRights { Package, Inherited };

// The descriptor's text that the writer passes for rights; none for Inherited.
const wchar_t* NewJournalSddl(NewJournalRights rights);

// The journal file opened with kJournalAccess (created when missing, with
// rights; an existing file keeps its own), shared for every other writer,
// and locked with a bounded LockFileEx over the whole file. Where every
// user's runs meet (Package), the file is opened as no one's impersonation
// and taken only when it is a disk file and, when it was there already,
// its owner and rights let no user more than read and append.
std::unique_ptr<journal::JournalFile> OpenJournalFile(const std::filesystem::path& file, NewJournalRights rights,
                                                      journal::PlaceError& error);

// AppendLocked on that file, with the lock's default bound; error says why
// a place did not take the record (another process held it past the bound,
// denied, not found, refused).
bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, NewJournalRights rights,
                       journal::PlaceError& error);
bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, NewJournalRights rights,
                       std::string& error);

}  // namespace qor::win32
