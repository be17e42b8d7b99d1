// qorvat.exe run beside a Windows program, as the administrator runs it on
// the night of a change: its output into a file, its exit code back. The
// end-to-end tier and the demo host take their snapshots and checks with it.
#pragma once

#include <string>

namespace qor::win32::driver {

// program with the words of its command line (already quoted where they need
// it); stdout and stderr go to the file log. Returns the exit code, -1 when
// the program could not be started, 99 when it ran past timeoutMs and was ended.
int RunCompanion(const std::wstring& program, const std::wstring& words, const std::wstring& log,
                 unsigned long timeoutMs = 120000);

// A word of a command line in double quotes (the words here hold no quote).
std::wstring Quoted(const std::wstring& word);

// The end of the file, on one line, for a check's detail.
std::string TailOf(const std::wstring& file, std::size_t length = 600);

// The files of one run that a snapshot and a check guard, all named from one
// stem: stem-before.json, stem-snapshot.txt, stem-check.html, stem-check.txt.
struct NightFiles {
    std::wstring snapshot, snapshotLog, report, checkLog;
};
NightFiles NightFilesAt(const std::wstring& stem);

// qorvat snapshot of the database (its words: "--config F" or "--connect S")
// before the run, recorded in the journal the run will use; the exit code.
int TakeSnapshot(const std::wstring& companion, const std::wstring& database, const NightFiles& files,
                 const std::wstring& journal);
// qorvat check of run number of the journal against that snapshot, its report
// beside it; the exit code.
int CheckRun(const std::wstring& companion, const std::wstring& database, const NightFiles& files, int run,
             const std::wstring& journal);

// The runs in a journal file, as qorvat journal numbers them: the lines that
// hold a record, less a snapshot's record (which takes no number) and an
// outcome's record whose run's begun record came before it (the two are one
// run). The number of the next run is one more.
int RecordsIn(const std::wstring& journal);

}  // namespace qor::win32::driver
