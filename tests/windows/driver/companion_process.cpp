/*
 * Runs a companion program as a child process with its output in a log file, and reads what it
 * leaves behind. NightFilesAt fixes the file names, TakeSnapshot has the snapshot written to one
 * of them, and CheckRun hands that same file back as the state before the run. The two therefore
 * need the same NightFiles and journal, snapshot first. RecordsIn counts the journal's runs, from
 * which a caller gets the run number for CheckRun.
 */
#include "driver/companion_process.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/unique_handle.h"

namespace qor::win32::driver {

std::wstring Quoted(const std::wstring& word) { return L"\"" + word + L"\""; }

int RunCompanion(const std::wstring& program, const std::wstring& words, const std::wstring& log,
                 unsigned long timeoutMs) {
    // The child can write to the log because the handle is inheritable here and CreateProcessW is
    // told to inherit handles; either one alone is not enough.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const UniqueHandle output = OwnHandle(CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output) return -1;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output.get();
    startup.hStdError = output.get();
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into its command line, so it gets a modifiable string of its own.
    std::wstring line = Quoted(program) + L" " + words;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &started))
        return -1;
    const UniqueHandle thread(started.hThread), process(started.hProcess);
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.get(), &code);
    } else {
        TerminateProcess(process.get(), 99);
        // TerminateProcess returns before the process has ended; the wait gives it up to five
        // seconds to let go of the log.
        WaitForSingleObject(process.get(), 5000);
        code = 99;
    }
    return static_cast<int>(code);
}

std::string TailOf(const std::wstring& file, std::size_t length) {
    std::ifstream in(file.c_str(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With length 600, a file of 1000 bytes gives three dots and its last 600 bytes. A missing
    // file gives an empty text.
    if (text.size() > length) text = "..." + text.substr(text.size() - length);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

NightFiles NightFilesAt(const std::wstring& stem) {
    return {stem + L"-before.json", stem + L"-snapshot.txt", stem + L"-check.html", stem + L"-check.txt"};
}

int TakeSnapshot(const std::wstring& companion, const std::wstring& database, const NightFiles& files,
                 const std::wstring& journal) {
    // database goes in unquoted because it holds several words, an option and its value.
    return RunCompanion(companion,
                        L"snapshot " + database + L" --out " + Quoted(files.snapshot) + L" --journal " + Quoted(journal) +
                            L" --replace",
                        files.snapshotLog);
}

int CheckRun(const std::wstring& companion, const std::wstring& database, const NightFiles& files, int run,
             const std::wstring& journal) {
    return RunCompanion(companion,
                        L"check " + database + L" --before " + Quoted(files.snapshot) + L" --run " +
                            std::to_wstring(run) + L" --journal " + Quoted(journal) + L" --out " + Quoted(files.report) +
                            L" --replace",
                        files.checkLog);
}

int RecordsIn(const std::wstring& journal) {
    std::ifstream in(journal.c_str(), std::ios::binary);
    int records = 0;
    std::set<std::string> begun;
    const std::string idField = "\"id\":\"";
    for (std::string line; std::getline(in, line);) {
        if (line.find('{') == std::string::npos || line.find("\"procedure\":\"snapshot\"") != std::string::npos)
            continue;
        const std::size_t at = line.find(idField);
        const std::string id = at == std::string::npos ? std::string() : line.substr(at + idField.size(), 32);
        if (line.find("\"begun\":true") != std::string::npos) {
            // A begun line is counted at once and its id remembered; the outcome with that id is
            // then skipped. Begun A, outcome A, begun B makes 2. An outcome with no begun line
            // before it counts as a run itself, and erase lets each begun line absorb one outcome.
            if (!id.empty()) begun.insert(id);
        } else if (!id.empty() && begun.erase(id)) {
            continue;
        }
        ++records;
    }
    return records;
}

}  // namespace qor::win32::driver
