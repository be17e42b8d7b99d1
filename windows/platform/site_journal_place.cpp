#include "platform/site_journal_place.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <optional>
#include <vector>

#include "journal/file_journal.h"
#include "platform/unique_handle.h"
#include "platform/win32_journal_file.h"

namespace qor::win32 {
namespace {

// Returns an empty string when the conversion fails, just as for empty text.
std::wstring AnsiToWide(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// Gives "?" when the SID is null or cannot be converted, so that a message can still be built
// around it.
std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!sid || !ConvertSidToStringSidA(sid, &text)) return "?";
    const UniqueLocal<char> owned(text);
    // The returned std::string copies the characters before `owned` frees them at the end of the
    // scope.
    return text;
}

// The service that owns the system's own files on Windows 6 and later.
bool IsTrustedInstaller(PSID sid) {
    PSID installer = nullptr;
    if (!ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", &installer))
        return false;
    const UniqueLocal<void> owned(installer);
    return EqualSid(sid, installer) != FALSE;
}

// A domain's Domain Admins (512) or Enterprise Admins (519): the groups that
// own and administer a file server's files, where the server's own
// Administrators show as the same S-1-5-32-544 as this machine's. A local
// account never has these numbers: local ones begin at 1000.
bool IsDomainAdministration(PSID sid) {
    const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    const PSID_IDENTIFIER_AUTHORITY authority = GetSidIdentifierAuthority(sid);
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (!authority || std::memcmp(authority, &nt, sizeof nt) != 0 || count != 5) return false;
    if (*GetSidSubAuthority(sid, 0) != SECURITY_NT_NON_UNIQUE) return false;
    const DWORD rid = *GetSidSubAuthority(sid, count - 1);
    return rid == DOMAIN_GROUP_RID_ADMINS || rid == DOMAIN_GROUP_RID_ENTERPRISE_ADMINS;
}

bool IsAdministration(PSID sid, const Administration& administration) {
    if (!sid || !IsValidSid(sid)) return false;
    if (IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
        IsTrustedInstaller(sid) || IsDomainAdministration(sid))
        return true;
    const std::vector<unsigned char>& runner = administration.runner;
    return !runner.empty() && EqualSid(sid, const_cast<unsigned char*>(runner.data()));
}

// Every right that changes what the file says or who may change it.
constexpr ACCESS_MASK kWriting = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER |
                                 GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED;

// What a journal lets a user do: read and append, never rewrite, cut,
// delete or re-permit it.
constexpr ACCESS_MASK kReadAppend =
    FILE_GENERIC_READ | FILE_GENERIC_EXECUTE | FILE_APPEND_DATA | GENERIC_READ | GENERIC_EXECUTE;

// The running user's own SID, when its token holds the Administrators group
// enabled; empty otherwise.
std::vector<unsigned char> AdministratorRunner() {
    std::vector<unsigned char> user;
    unsigned char admins[SECURITY_MAX_SID_SIZE];
    DWORD adminsSize = sizeof admins;
    BOOL member = FALSE;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &adminsSize) ||
        !CheckTokenMembership(nullptr, admins, &member) || !member)
        return user;
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return user;
    const UniqueHandle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size > 0 && GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        user.assign(static_cast<unsigned char*>(sid), static_cast<unsigned char*>(sid) + GetLengthSid(sid));
    }
    return user;
}

}  // namespace

bool PlatformReportsOwners() {
    // Wine's ntdll alone exports this; the system's ntdll is loaded from the
    // system folder before any program runs, so no user can add the export.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return !ntdll || GetProcAddress(ntdll, "wine_get_version") == nullptr;
}

Administration TheAdministration() {
    Administration administration;
    // Wine reports the running user as the owner of every file, whoever made
    // it: under the strict rule no site file and no shared journal would ever
    // be taken there. Only there does the elevated runner's own account count,
    // as it did before owners were judged strictly.
    if (!PlatformReportsOwners()) administration.runner = AdministratorRunner();
    return administration;
}

std::string OthersWhoMayRewrite(PSECURITY_DESCRIPTOR descriptor) {
    return OthersWhoMayRewrite(descriptor, TheAdministration());
}

std::string OthersWhoMayRewrite(PSECURITY_DESCRIPTOR descriptor, const Administration& administration) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return SystemErrorText("GetSecurityDescriptorDacl", GetLastError());
    if (!present || !dacl) return "it has no access list, so everyone may rewrite it";
    bool ownerRights = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) return SystemErrorText("GetAce", GetLastError());
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return "an access entry of kind " + std::to_string(header->AceType) + " cannot be judged";
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (IsWellKnownSid(sid, WinCreatorOwnerRightsSid)) ownerRights = true;
        if ((allowed->Mask & ~kReadAppend) != 0 && !IsAdministration(sid, administration))
            return SidText(sid) + " may do more than read and append";
    }
    if (!ownerRights && !IsAdministration(owner, administration))
        return "its owner " + SidText(owner) + " may change its rights";
    return {};
}

namespace {

// The name in the system's ANSI code page that names this very file, the
// only name the private-profile calls of the A family take; nullopt when
// some character of it has no spelling there (never a best fit, which
// could name another file).
std::optional<std::string> AnsiName(const std::filesystem::path& file) {
    const std::wstring wide = file.wstring();
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::nullopt;
    std::string name(static_cast<std::size_t>(size), '\0');
    BOOL lossy = FALSE;
    if (!WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, name.data(), size, nullptr, &lossy) ||
        lossy)
        return std::nullopt;
    name.resize(static_cast<std::size_t>(size - 1));
    return name;
}

JournalPathSetting ReadJournalPathNamed(const std::string& ansiName) {
    JournalPathSetting setting;
    std::string buffer(kJournalPathBuffer, '\0');
    const DWORD length = GetPrivateProfileStringA(kJournalSection, kJournalPathKey, "", buffer.data(),
                                                  kJournalPathBuffer, ansiName.c_str());
    setting.value.assign(buffer.data(), length);
    // The call says a value was cut only by filling the buffer to its last character.
    setting.tooLong = length >= kJournalPathBuffer - 1;
    return setting;
}

}  // namespace

JournalPathSetting ReadJournalPath(const std::filesystem::path& iniFile) {
    const std::optional<std::string> name = AnsiName(iniFile);
    return name ? ReadJournalPathNamed(*name) : JournalPathSetting{};
}

std::string OthersWhoMayWrite(PSECURITY_DESCRIPTOR descriptor, const Administration& administration) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return SystemErrorText("GetSecurityDescriptorDacl", GetLastError());
    // The owner may always give itself the right to write.
    if (!IsAdministration(owner, administration)) return "its owner " + SidText(owner) + " may change its rights";
    if (!present || !dacl) return "it has no access list, so everyone may write it";
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) return SystemErrorText("GetAce", GetLastError());
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;   // for what the folder makes, not for the file
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;  // takes rights away, never gives
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return "an access entry of kind " + std::to_string(header->AceType) + " cannot be judged";
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((allowed->Mask & kWriting) != 0 && !IsAdministration(sid, administration)) return SidText(sid) + " may write it";
    }
    return {};
}

std::string PassedOverNote(const std::filesystem::path& iniFile, const JournalPathSetting& setting,
                           const std::string& why) {
    constexpr std::size_t kShown = 200;
    const std::filesystem::path value(AnsiToWide(setting.value.substr(0, kShown)));
    // The dots mark either kind of loss: a value cut by the read itself, or one shortened here, as
    // when 250 bytes are shown as their first 200.
    const bool cut = setting.tooLong || setting.value.size() > kShown;
    return journal::PathText(iniFile) + ": [" + kJournalSection + "] " + kJournalPathKey + "=" +
           journal::PathText(value) + (cut ? "..." : "") + " not taken: " + why;
}

SitePlace ReadSitePlace(const std::filesystem::path& folder) {
    SitePlace place;
    const std::filesystem::path site = folder / kSiteFileName;
    // One open for the judging and the reading alike. Shared for reading
    // alone: while this handle is held, nobody may open the file to write it,
    // nor rename, replace or delete it, so the rights judged on the handle are
    // those of the very file whose Path is read.
    const UniqueHandle handle = OwnHandle(CreateFileW(site.c_str(), FILE_READ_DATA | READ_CONTROL, FILE_SHARE_READ,
                                                      nullptr, OPEN_EXISTING,
                                                      FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                                                      nullptr));
    if (!handle) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return place;  // no site-wide place set
        // Held open for writing, or denied: a place may be set there that
        // cannot be read, and the record says so.
        place.passedOver = journal::PathText(site) + ": [" + kJournalSection + "] " + kJournalPathKey +
                           " not read: " + SystemErrorText("CreateFileW", code);
        return place;
    }
    // The private-profile call of the A family is the one that reads the file
    // as the package's IniFile table and an administrator's editor write it
    // (the ANSI code page, its rules of keys, blanks and quotes); it takes a
    // name, which the held handle keeps on this file.
    const std::optional<std::string> ansiName = AnsiName(site);
    if (!ansiName) {
        place.passedOver = journal::PathText(site) + ": [" + kJournalSection + "] " + kJournalPathKey +
                           " not read: the folder's name has no spelling in the ANSI code page " +
                           std::to_string(GetACP()) + ", the only one the file can be read by";
        return place;
    }
    const JournalPathSetting setting = ReadJournalPathNamed(*ansiName);
    if (setting.value.empty()) return place;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD code = GetSecurityInfo(handle.get(), SE_FILE_OBJECT,
                                       OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                       nullptr, nullptr, &descriptor);
    const UniqueLocal<void> owned(descriptor);
    const std::string others = code != ERROR_SUCCESS ? SystemErrorText("GetSecurityInfo", code)
                                                     : OthersWhoMayWrite(descriptor, TheAdministration());
    if (!others.empty()) {
        place.passedOver = PassedOverNote(site, setting, "only administrators may set the journal's place, and " + others);
        return place;
    }
    if (setting.tooLong) {
        place.passedOver = PassedOverNote(
            site, setting, "longer than " + std::to_string(kJournalPathBuffer - 2) + " characters, the most it may be");
        return place;
    }
    const std::filesystem::path named(AnsiToWide(setting.value));
    // C:log or \log: neither a full path nor one from the folder, but from
    // wherever the process stands on that drive.
    if (!named.is_absolute() && (named.has_root_name() || named.has_root_directory())) {
        place.passedOver = PassedOverNote(site, setting, "neither a full path nor one from the file's folder");
        return place;
    }
    place.file = named.is_absolute() ? named : folder / named;
    return place;
}

}  // namespace qor::win32
