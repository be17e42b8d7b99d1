// The Windows tier's proof that the journal's Win32 append keeps records
// whole when several hosts of one machine write at the same moment.
//
//   journal_appender append FILE WRITER COUNT WRITERS
//     waits until WRITERS appenders of FILE have started, then appends COUNT
//     records of WRITER (a letter) with AppendWholeRecord as fast as it can
//     and prints "done".
//   journal_appender verify FILE COUNT WRITER...
//     reads FILE back: one "ok - "/"not ok - " line per check, the exit code
//     is the number of failed checks.
//   journal_appender hold FILE
//     takes the exclusive lock of FILE as the writers ask for it, prints
//     "held", and keeps it until FILE.release exists (a stale lock).
//   journal_appender once FILE WRITER
//     appends one record of WRITER: prints "written", or "given up after N ms:"
//     and the reason and exits 1.
//   journal_appender rights NEW EXISTING
//     appends one record to NEW (missing), and tries EXISTING (made here first
//     with rights that let every user rewrite it) as a shared journal and as
//     one of its own, and reads both files' rights back: one
//     "ok - "/"not ok - " line per check, the exit code is the number failed.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "journal/record_format.h"
#include "platform/journal_rights.h"
#include "platform/unique_handle.h"
#include "platform/win32_journal_file.h"
#include "support/check.h"

namespace {

// The appenders write the journal that every user's runs meet in.
constexpr auto kShared = qor::win32::NewJournalRights::Package;

using Handle = qor::win32::UniqueHandle;
using qor::win32::OwnHandle;

// Far beyond what one write of a pipe or a page is kept whole, so that two
// unlocked writers would split each other's records.
constexpr std::size_t kFillerSize = 70000;

std::string RecordText(char writer, int index) {
    qor::journal::RunRecord record;
    record.procedure = std::string(1, writer);
    record.keyStatement = std::string(kFillerSize, writer);
    record.statements = {{std::string(1, writer) + " " + std::to_string(index), std::nullopt, 0, 0, std::nullopt, ""}};
    return qor::journal::FormatRecord(record);
}

// A name of the wineserver's (or Windows') object namespace for FILE: no
// backslashes allowed after the prefix.
std::wstring BarrierName(std::wstring file, const wchar_t* kind) {
    for (wchar_t& c : file)
        if (c == L'\\' || c == L':') c = L'/';
    return std::wstring(L"Local\\qor-journal-appender-") + kind + L"-" + file;
}

// Every appender counts itself in on a shared semaphore; the last one in
// opens the gate that all of them wait on. Whoever comes first creates both.
bool WaitForEveryAppender(const std::wstring& file, long writers) {
    const Handle gate{CreateEventW(nullptr, TRUE, FALSE, BarrierName(file, L"gate").c_str())};
    const Handle arrivals{CreateSemaphoreW(nullptr, 0, writers, BarrierName(file, L"arrivals").c_str())};
    if (!gate || !arrivals) return false;
    LONG before = 0;
    if (!ReleaseSemaphore(arrivals.get(), 1, &before)) return false;
    if (before + 1 == writers && !SetEvent(gate.get())) return false;
    return WaitForSingleObject(gate.get(), 120'000) == WAIT_OBJECT_0;
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

int Append(const std::wstring& file, char writer, int count, long writers) {
    if (!WaitForEveryAppender(file, writers)) {
        std::printf("failed: the other appenders never came\n");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        std::string error;
        if (!qor::win32::AppendWholeRecord(file, RecordText(writer, i), kShared, error)) {
            std::printf("failed: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}

int Hold(const std::wstring& file) {
    const Handle out = OwnHandle(CreateFileW(file.c_str(), qor::win32::kJournalAccess,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    OVERLAPPED whole{};
    if (!out || !LockFileEx(out.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        std::printf("failed: %lu\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    const std::wstring release = file + L".release";
    for (int i = 0; i < 1200 && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    UnlockFileEx(out.get(), 0, MAXDWORD, MAXDWORD, &whole);
    return 0;
}

int Once(const std::wstring& file, char writer) {
    const ULONGLONG started = GetTickCount64();
    std::string error;
    if (qor::win32::AppendWholeRecord(file, RecordText(writer, 0), kShared, error)) {
        std::printf("written\n");
        return 0;
    }
    std::printf("given up after %llu ms: %s\n", GetTickCount64() - started, error.c_str());
    return 1;
}

using LocalText = qor::win32::UniqueLocal<wchar_t>;
using LocalDescriptor = qor::win32::UniqueLocal<void>;

std::string DaclText(PSECURITY_DESCRIPTOR descriptor) {
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                              &text, nullptr))
        return "(unreadable: " + std::to_string(GetLastError()) + ")";
    const LocalText owned{text};
    return Narrow(text);
}

// The DACL that SDDL means, as this system prints it: the stored one reads
// back in the same spelling whatever the SDDL's own (FA or its hex).
std::string MeantDacl(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return "(bad SDDL: " + std::to_string(GetLastError()) + ")";
    const LocalDescriptor owned{descriptor};
    return DaclText(descriptor);
}

std::string StoredDacl(const std::wstring& file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD code = GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                             nullptr, nullptr, &descriptor);
    if (code != ERROR_SUCCESS) return "(GetNamedSecurityInfoW: " + std::to_string(code) + ")";
    const LocalDescriptor owned{descriptor};
    return DaclText(descriptor);
}

uint64_t FileSize(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The rights' text itself: Users get every right the journal's handle asks
// for and none that rewrites, cuts, deletes or re-permits the file.
void CheckRightsText(qor::wintest::Checks& checks) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const bool parsed = ConvertStringSecurityDescriptorToSecurityDescriptorW(qor::win32::kJournalRightsSddl,
                                                                            SDDL_REVISION_1, &descriptor, nullptr);
    checks.expect(parsed, "the journal's rights are a valid SDDL", std::to_string(GetLastError()));
    if (!parsed) return;
    const LocalDescriptor owned{descriptor};
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    checks.expect((control & SE_DACL_PROTECTED) != 0, "the journal's DACL inherits nothing from its folder");
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted);
    std::map<std::string, ACCESS_MASK> grants;
    for (DWORD i = 0; present && acl && i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(acl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            grants["(not an allow entry)"] = 0;
            continue;
        }
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        wchar_t* sid = nullptr;
        ConvertSidToStringSidW(const_cast<DWORD*>(&allowed->SidStart), &sid);
        const LocalText ownedSid{sid};
        grants[sid ? Narrow(sid) : "?"] |= allowed->Mask;
    }
    const ACCESS_MASK users = grants.count("S-1-5-32-545") ? grants["S-1-5-32-545"] : 0;
    constexpr ACCESS_MASK kNever = FILE_WRITE_DATA | DELETE | WRITE_DAC | WRITE_OWNER | FILE_WRITE_ATTRIBUTES |
                                   FILE_WRITE_EA | FILE_DELETE_CHILD | GENERIC_WRITE | GENERIC_ALL;
    checks.expect((users & qor::win32::kJournalAccess) == qor::win32::kJournalAccess && (users & kNever) == 0,
                  "Users may open the journal as the writer does, and never rewrite or delete it",
                  "mask " + std::to_string(users));
    checks.expect(grants.size() == 4 && grants["S-1-5-18"] == FILE_ALL_ACCESS && grants["S-1-5-32-544"] == FILE_ALL_ACCESS,
                  "SYSTEM and Administrators have full control, Users and the owner less, no one else anything",
                  std::to_string(grants.size()) + " grantees");
    // Without it the creator, whoever ran first, owns the file and may always change its rights.
    const ACCESS_MASK owner = grants.count("S-1-3-4") ? grants["S-1-3-4"] : ~ACCESS_MASK{0};
    checks.expect((owner & ~users) == 0, "OWNER RIGHTS gives the journal's owner no more than the Users",
                  "mask " + std::to_string(owner));
}

int Rights(const std::wstring& created, const std::wstring& existing) {
    qor::wintest::Checks checks;
    CheckRightsText(checks);
    std::string error;
    const bool createdOk = GetFileAttributesW(created.c_str()) == INVALID_FILE_ATTRIBUTES &&
                           qor::win32::AppendWholeRecord(created, RecordText('N', 0), kShared, error);
    checks.expect(createdOk, "a missing journal is created and written", error);
    // A journal of one user's or one command's own takes its folder's rights:
    // the writer passes no descriptor, and Wine's mode from the umask lets
    // the world read it, as the folder's would on Windows.
    checks.expect(qor::win32::NewJournalSddl(qor::win32::NewJournalRights::Inherited) == nullptr &&
                      qor::win32::NewJournalSddl(kShared) == std::wstring(qor::win32::kJournalRightsSddl),
                  "the writer passes the package's descriptor for a shared journal only");
    const std::wstring own = created + L".own";
    DeleteFileW(own.c_str());
    error.clear();
    const bool ownOk = qor::win32::AppendWholeRecord(own, RecordText('O', 0), qor::win32::NewJournalRights::Inherited, error);
    const std::string inherited = StoredDacl(own), packageRights = MeantDacl(qor::win32::kJournalRightsSddl);
    checks.expect(ownOk && inherited != packageRights && inherited.find(";;;BU)") == std::string::npos,
                  "a journal of its own is created with its folder's rights, not the package's", error + " " + inherited);
    std::printf("# own: %s\n", inherited.c_str());
    // Windows keeps the descriptor whole; Wine keeps only what the file's
    // Unix mode can hold, which for these rights is no access for the world
    // (where the file's default, from the umask, would be world-readable).
    const std::string expected = MeantDacl(qor::win32::kJournalRightsSddl), got = StoredDacl(created);
    checks.expect(got == expected || (got.rfind("D:", 0) == 0 && got.find(";;;WD)") == std::string::npos),
                  "the journal the writer creates has the package's rights (under Wine: none for the world)",
                  got + ", expected " + expected);
    std::printf("# created: %s\n", got.c_str());

    // Rights no one would give a journal, so that the writer's own cannot pass for them.
    const wchar_t* const ownRights = L"D:P(A;;FA;;;WD)";
    {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ConvertStringSecurityDescriptorToSecurityDescriptorW(ownRights, SDDL_REVISION_1, &descriptor, nullptr);
        const LocalDescriptor owned{descriptor};
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        const Handle made = OwnHandle(CreateFileW(existing.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        checks.expect(made != nullptr, "an existing journal is made with rights of its own",
                      std::to_string(GetLastError()));
    }
    const std::string before = StoredDacl(existing);
    qor::journal::PlaceError refusal;
    const bool appended = qor::win32::AppendWholeRecord(existing, RecordText('E', 0), kShared, refusal);
    // Windows keeps the world's full control; Wine keeps what the Unix mode
    // holds, read for the world, which the writer rightly takes (the tier
    // shows the refusal under Wine with a file whose mode lets the world write).
    if (before.find("(A;;FA;;;WD)") != std::string::npos)
        checks.expect(!appended && refusal.why == qor::journal::PlaceFailure::Refused && FileSize(existing) == 0 &&
                          refusal.text.find("S-1-1-0 may do more than read and append") != std::string::npos,
                      "an existing journal that every user may rewrite is refused, not appended to", refusal.text);
    else
        checks.expect(appended, "an existing journal that the world may only read is appended to", refusal.text);
    const std::string after = StoredDacl(existing);
    checks.expect(after == before, "an existing journal keeps its rights", after + ", was " + before);
    // The same file as one command's own journal is its owner's business: no check.
    error.clear();
    checks.expect(qor::win32::AppendWholeRecord(existing, RecordText('E', 0), qor::win32::NewJournalRights::Inherited, error) &&
                      FileSize(existing) > 0,
                  "as a journal of its own it is appended to", error);
    std::printf("# existing: %s\n", after.c_str());
    return checks.failed();
}

int Verify(const std::wstring& file, int count, const std::vector<char>& writers) {
    qor::wintest::Checks checks;
    std::ifstream in(file.c_str(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    checks.expect(in.good() || in.eof(), "the journal can be read back");

    std::map<char, int> next;
    for (const char writer : writers) next[writer] = 0;
    int records = 0, broken = 0, switches = 0;
    char previous = 0;
    std::string firstBroken;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at);
        at = end == std::string::npos ? text.size() : end + 2;
        ++records;
        // Who wrote the line, whole or not, tells whether the writers ran side by side.
        const std::size_t tag = line.find("\"procedure\":\"");
        const char author = tag == std::string::npos || tag + 13 >= line.size() ? 0 : line[tag + 13];
        if (author != 0 && previous != 0 && author != previous) ++switches;
        if (author != 0) previous = author;
        // Whole means the very text that one writer appended next, byte for byte.
        bool whole = false;
        for (const char writer : writers) {
            if (next[writer] < count && line == RecordText(writer, next[writer])) {
                ++next[writer];
                whole = true;
                break;
            }
        }
        if (!whole && broken++ == 0) firstBroken = "record " + std::to_string(records) + ", " +
                                                  std::to_string(line.size()) + " bytes: " + line.substr(0, 80);
    }
    checks.expect(broken == 0, "every line is one writer's whole next record",
                  std::to_string(broken) + " broken, the first " + firstBroken);
    std::string lost;
    for (const char writer : writers)
        if (next[writer] != count) lost += std::string(1, writer) + " " + std::to_string(next[writer]) + " ";
    checks.expect(lost.empty(), "every writer's records are there, in its order", lost + "of " + std::to_string(count));
    checks.expect(records == count * static_cast<int>(writers.size()), "as many lines as records appended",
                  std::to_string(records) + " lines");
    // Without this the proof would be empty: the writers did run side by side.
    checks.expect(switches > 0, "the writers' records alternate in the file", "one writer ran after the other");
    std::printf("# %s: %d records, the writer changes %d times\n", Narrow(file).c_str(), records, switches);
    return checks.failed();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"append" && argc == 6)
        return Append(argv[2], static_cast<char>(argv[3][0]), std::stoi(argv[4]), std::stol(argv[5]));
    if (mode == L"hold" && argc == 3) return Hold(argv[2]);
    if (mode == L"once" && argc == 4) return Once(argv[2], static_cast<char>(argv[3][0]));
    if (mode == L"rights" && argc == 4) return Rights(argv[2], argv[3]);
    if (mode == L"verify" && argc >= 5) {
        std::vector<char> writers;
        for (int i = 4; i < argc; ++i) writers.push_back(static_cast<char>(argv[i][0]));
        return Verify(argv[2], std::stoi(argv[3]), writers);
    }
    std::fprintf(stderr,
                 "usage: journal_appender append FILE WRITER COUNT WRITERS | verify FILE COUNT WRITER... | hold FILE | "
                 "once FILE WRITER | rights NEW EXISTING\n");
    return 100;
}
