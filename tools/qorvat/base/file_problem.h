// Why a file named on the line cannot be read, in the system's words, with
// its full path: what an administrator needs to mend it at 2 am.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace qor::qorvat {

// The path made absolute, as the system resolves it from the current folder.
std::string FullPath(const std::string& path);

// Empty when the file opens for reading; else why not: "it is a folder", or
// the system's reason ("No such file or directory", "Permission denied").
std::string UnreadableBecause(const std::string& path);

// "the journal /night/q.log cannot be read: Permission denied": what names
// the file, its full path escaped for the terminal, and the system's reason.
std::string CannotBeRead(const std::string& what, const std::string& path);

// "the snapshot /night/nodir/x.json cannot be written: its folder
// /night/nodir does not exist": the full path, and why, from the file
// system where it can tell (a missing folder, a folder in the file's
// place), else the system's reason for the failed write (systemError,
// an errno taken as it failed).
std::string CannotBeWritten(const std::string& what, const std::string& path, int systemError);

// What cannot be written is no command line to mend: its own exit code, its
// message CannotBeWritten's.
class WriteFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// CannotBeWritten's text when the file system already tells that path will
// not take a file (its folder does not exist, or a folder stands in its
// place), known before anything is read or run; else nothing.
std::optional<std::string> Unwritable(const std::string& what, const std::string& path);

}  // namespace qor::qorvat
