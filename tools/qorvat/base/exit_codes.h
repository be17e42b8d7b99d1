// The exit codes that scripts read, the same for every command of qorvat.
#pragma once

namespace qor::qorvat {

inline constexpr int kExitDone = 0;        // committed, or planned
inline constexpr int kExitUsage = 2;       // the command line (or a file it names) is wrong
inline constexpr int kExitRefused = 3;     // input refused as the dialogs refuse it; nothing ran
inline constexpr int kExitFailed = 4;      // a statement (or a read) failed; rolled back
inline constexpr int kExitConnection = 5;  // the database could not be reached
inline constexpr int kExitHostFailure = 6; // the host raised a failure mid-way; rolled back
inline constexpr int kExitDeclined = 10;   // the question before the run was not answered yes; nothing ran
inline constexpr int kExitNotCovered = 11; // the check: every covered column holds; the columns named were not checked
inline constexpr int kExitWriteFailed = 12; // a file the command writes (a journal, a snapshot, a report), or its output, could not be written
inline constexpr int kExitInterrupted = 130; // stopped by SIGINT (Ctrl+C); rolled back
inline constexpr int kExitTerminated = 143;  // stopped by SIGTERM (Ctrl+Break); rolled back

}  // namespace qor::qorvat
