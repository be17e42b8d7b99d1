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

// Empty when no one but SYSTEM and the Administrators (the running user
// counts as one only while the token holds that group; on a share, a
// domain's Domain Admins and Enterprise Admins) may write file or change
// its rights; otherwise who else may, or why that could not be told.
std::string OthersWhoMayWrite(const std::filesystem::path& file);

// Empty when a journal with this descriptor (its owner and rights) lets no
// one but the administrators more than read and append; otherwise who may,
// or why that could not be told. An owner who is no administrator passes
// only where an OWNER RIGHTS entry takes its implicit right to the rights.
std::string OthersWhoMayRewrite(PSECURITY_DESCRIPTOR descriptor);

struct SitePlace {
    std::filesystem::path file;  // empty: none taken
    std::string passedOver;      // a place set there but not taken, and why
};

// The journal's place that the site file beside folder sets, when it sets
// one that may be taken; a relative Path is taken from folder.
SitePlace ReadSitePlace(const std::filesystem::path& folder);

// The note of a [JOURNAL] Path that was passed over: the file, what it
// set (its start only, when long) and why it was not taken.
std::string PassedOverNote(const std::filesystem::path& iniFile, const JournalPathSetting& setting,
                           const std::string& why);

}  // namespace qor::win32
