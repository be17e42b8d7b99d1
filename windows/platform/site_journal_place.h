// The site-wide place of the journal: [JOURNAL] Path of the machine-wide file
// beside the program, which the package fills at install and only
// administrators may change. What a user may write never decides where the
// records go, so the file is read only when its rights let no one but
// administrators and SYSTEM write it. Kernel32 and advapi32 only, so that the
// companion's Windows build follows the same file as the DLL.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor::win32 {

inline constexpr wchar_t kSiteFileName[] = L"QorERPSwitchTAXCategory.site.ini";
inline constexpr const char* kJournalSection = "JOURNAL";
inline constexpr const char* kJournalPathKey = "Path";
// What the private-profile read is given: a longer value is no place, never
// the part of it that fitted.
inline constexpr DWORD kJournalPathBuffer = 4096;

// [JOURNAL] Path of an INI file as it stands, in the system's ANSI code page.
struct JournalPathSetting {
    std::string value;     // empty: none set
    bool tooLong = false;  // it filled the buffer: value holds only its start
};
JournalPathSetting ReadJournalPath(const std::filesystem::path& iniFile);

// Who counts as an administrator when the owner and rights of a file are
// judged: SYSTEM, the Administrators group, TrustedInstaller and, on a share,
// a domain's Domain Admins and Enterprise Admins; as owners and as holders
// of rights alike. runner: one more account that counts, the elevated
// runner's own, only where the platform cannot report a file's owner.
struct Administration {
    std::vector<unsigned char> runner;  // a SID; empty: none
};

// Whether the files' owners that the system reports are their real owners:
// not under Wine, which reports the running user for every file.
bool PlatformReportsOwners();

// The rule for this process: the strict one wherever owners are reported.
Administration TheAdministration();

// Empty when no one but the administrators may write a file with this
// descriptor (its owner and rights) or change its rights; otherwise who
// else may, or why that could not be told.
std::string OthersWhoMayWrite(PSECURITY_DESCRIPTOR descriptor, const Administration& administration);

// Empty when a journal with this descriptor (its owner and rights) lets no
// one but the administrators more than read and append; otherwise who may,
// or why that could not be told. An owner who is no administrator passes
// only where an OWNER RIGHTS entry takes its implicit right to the rights.
std::string OthersWhoMayRewrite(PSECURITY_DESCRIPTOR descriptor, const Administration& administration);
std::string OthersWhoMayRewrite(PSECURITY_DESCRIPTOR descriptor);  // under TheAdministration()

struct SitePlace {
    std::filesystem::path file;  // empty: none taken
    std::string passedOver;      // a place set there but not taken, and why
};

// The journal's place that the site file beside folder sets, when it sets
// one that may be taken; a relative Path is taken from folder. The file is
// opened once, judged on that handle and read while it is held. A site file
// that is there but cannot be read (held open for writing, denied, or in a
// folder whose name has no ANSI spelling) is passed over, and noted.
SitePlace ReadSitePlace(const std::filesystem::path& folder);

// The note of a [JOURNAL] Path that was passed over: the file, what it
// set (its start only, when long) and why it was not taken.
std::string PassedOverNote(const std::filesystem::path& iniFile, const JournalPathSetting& setting,
                           const std::string& why);

}  // namespace qor::win32
