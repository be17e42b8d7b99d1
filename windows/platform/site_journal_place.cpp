#include "platform/site_journal_place.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <vector>

#include "journal/file_journal.h"
#include "platform/unique_handle.h"
#include "platform/win32_journal_file.h"

namespace qor::win32 {
namespace {

std::wstring AnsiToWide(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!sid || !ConvertSidToStringSidA(sid, &text)) return "?";
    const UniqueLocal<char> owned(text);
    return text;
}

// The running user's own SID, and whether the token holds the Administrators
// group enabled: a file an elevated administrator made is theirs to own.
struct Runner {
    std::vector<unsigned char> user;
    bool administrator = false;
};

Runner TheRunner() {
    Runner runner;
    HANDLE raw = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
        const UniqueHandle token(raw);
        DWORD size = 0;
        GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size);
        if (size > 0 && GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
            const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
            runner.user.assign(static_cast<unsigned char*>(sid), static_cast<unsigned char*>(sid) + GetLengthSid(sid));
        }
    }
    unsigned char admins[SECURITY_MAX_SID_SIZE];
    DWORD adminsSize = sizeof admins;
    BOOL member = FALSE;
    if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &adminsSize) &&
        CheckTokenMembership(nullptr, admins, &member))
        runner.administrator = member != FALSE;
    return runner;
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

bool IsAdministration(PSID sid, const Runner& runner) {
    if (!sid || !IsValidSid(sid)) return false;
    if (IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
        IsTrustedInstaller(sid) || IsDomainAdministration(sid))
        return true;
    return runner.administrator && !runner.user.empty() && EqualSid(sid, const_cast<unsigned char*>(runner.user.data()));
}

// Every right that changes what the file says or who may change it.
constexpr ACCESS_MASK kWriting = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER |
                                 GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED;

// What a journal lets a user do: read and append, never rewrite, cut,
// delete or re-permit it.
constexpr ACCESS_MASK kReadAppend =
    FILE_GENERIC_READ | FILE_GENERIC_EXECUTE | FILE_APPEND_DATA | GENERIC_READ | GENERIC_EXECUTE;

}  // namespace

std::string OthersWhoMayRewrite(PSECURITY_DESCRIPTOR descriptor) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return SystemErrorText("GetSecurityDescriptorDacl", GetLastError());
    if (!present || !dacl) return "it has no access list, so everyone may rewrite it";
    const Runner runner = TheRunner();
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
        if ((allowed->Mask & ~kReadAppend) != 0 && !IsAdministration(sid, runner))
            return SidText(sid) + " may do more than read and append";
    }
    if (!ownerRights && !IsAdministration(owner, runner))
        return "its owner " + SidText(owner) + " may change its rights";
    return {};
}

JournalPathSetting ReadJournalPath(const std::filesystem::path& iniFile) {
    JournalPathSetting setting;
    const std::wstring wide = iniFile.wstring();
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string name(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    BOOL lossy = FALSE;
    if (size <= 0 || !WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, name.data(), size, nullptr,
                                          &lossy) ||
        lossy)
        return setting;  // a folder without an ANSI name has no such file to read
    std::string buffer(kJournalPathBuffer, '\0');
    const DWORD length =
        GetPrivateProfileStringA(kJournalSection, kJournalPathKey, "", buffer.data(), kJournalPathBuffer, name.c_str());
    setting.value.assign(buffer.data(), length);
    // The call says a value was cut only by filling the buffer to its last character.
    setting.tooLong = length >= kJournalPathBuffer - 1;
    return setting;
}

std::string OthersWhoMayWrite(const std::filesystem::path& file) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD code =
        GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, nullptr, &descriptor);
    if (code != ERROR_SUCCESS) return SystemErrorText("GetNamedSecurityInfoW", code);
    const UniqueLocal<void> owned(descriptor);
    const Runner runner = TheRunner();
    // The owner may always give itself the right to write.
    if (!IsAdministration(owner, runner)) return "its owner " + SidText(owner) + " may change its rights";
    if (!dacl) return "it has no access list, so everyone may write it";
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
        if ((allowed->Mask & kWriting) != 0 && !IsAdministration(sid, runner)) return SidText(sid) + " may write it";
    }
    return {};
}

std::string PassedOverNote(const std::filesystem::path& iniFile, const JournalPathSetting& setting,
                           const std::string& why) {
    constexpr std::size_t kShown = 200;
    const std::filesystem::path value(AnsiToWide(setting.value.substr(0, kShown)));
    const bool cut = setting.tooLong || setting.value.size() > kShown;
    return journal::PathText(iniFile) + ": [" + kJournalSection + "] " + kJournalPathKey + "=" +
           journal::PathText(value) + (cut ? "..." : "") + " not taken: " + why;
}

SitePlace ReadSitePlace(const std::filesystem::path& folder) {
    SitePlace place;
    const std::filesystem::path site = folder / kSiteFileName;
    if (GetFileAttributesW(site.c_str()) == INVALID_FILE_ATTRIBUTES) return place;
    const JournalPathSetting setting = ReadJournalPath(site);
    if (setting.value.empty()) return place;
    if (const std::string others = OthersWhoMayWrite(site); !others.empty()) {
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
