#include "framework/foldertrust.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "framework/owners.h"
#include "framework/security.h"
#include "framework/testseam.h"

namespace {

// NT SERVICE\TrustedInstaller, which owns the system's own folders.
constexpr const wchar_t* kTrustedInstallerSid = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// Anything beyond reading, listing and running.
constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                      FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER;
// What lets another account delete, rename or re-permission a folder on the
// way; its parent's FILE_DELETE_CHILD does the first two as well.
constexpr ACCESS_MASK kWayRights = DELETE | WRITE_DAC | WRITE_OWNER;

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != FALSE; }

bool IsTrusted(PSID sid, PSID user) {
    if (IsWellKnown(sid, WinLocalSystemSid) || IsWellKnown(sid, WinBuiltinAdministratorsSid)) return true;
    if (user && EqualSid(sid, user)) return true;
    PSID trustedInstaller = nullptr;
    if (!ConvertStringSidToSidW(kTrustedInstallerSid, &trustedInstaller)) return false;
    LocalMemory owned(trustedInstaller);
    return EqualSid(sid, trustedInstaller) != FALSE;
}

bool IsDeny(BYTE type) {
    return type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
           type == ACCESS_DENIED_CALLBACK_ACE_TYPE || type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE;
}

// Whether a grant lets an untrusted account have any of rights. Grants
// only passed on to what is created inside count when inheritedToo.
bool GrantsOthers(const ACE_HEADER* header, ACCESS_MASK rights, bool inheritedToo, PSID user) {
    if (IsDeny(header->AceType)) return false;
    if (!inheritedToo && (header->AceFlags & INHERIT_ONLY_ACE) != 0) return false;
    // Every allow form starts with its mask; the plain and callback forms
    // then hold the account. Other forms are not expected on a folder.
    ACCESS_MASK mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->Mask;
    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    MapGenericMask(&mask, &mapping);
    if ((mask & rights) == 0) return false;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) return true;
    auto* sid = reinterpret_cast<PSID>(const_cast<DWORD*>(&reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->SidStart));
    // CREATOR OWNER stands for whoever creates the file: here the installer.
    if (IsWellKnown(sid, WinCreatorOwnerSid)) return false;
    return !IsTrusted(sid, user);
}

FolderTrust OwnerTrust(PSECURITY_DESCRIPTOR descriptor, PSID user) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner) return FolderTrust::Unknown;
    return IsTrusted(owner, user) ? FolderTrust::Trusted : FolderTrust::OtherOwner;
}

FolderTrust OthersMay(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK rights, bool inheritedToo, PSID user) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) return FolderTrust::Unknown;
    if (!present || !dacl) return FolderTrust::OtherWriter;  // no list: everyone may do everything
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) return FolderTrust::Unknown;
        if (GrantsOthers(static_cast<const ACE_HEADER*>(ace), rights, inheritedToo, user))
            return FolderTrust::OtherWriter;
    }
    return FolderTrust::Trusted;
}

bool IsLinkAttribute(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool StartsWith(const String& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// "\\?\C:\x" as "C:\x", "\\?\UNC\host\share" as "\\host\share"; no
// trailing separator but a root's.
String PlainForm(String path) {
    if (StartsWith(path, L"\\\\?\\UNC\\")) path = L"\\\\" + path.substr(8);
    else if (StartsWith(path, L"\\\\?\\")) path = path.substr(4);
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    if (path.size() == 2 && path[1] == L':') path += L'\\';
    return path;
}

// The length of the root: "C:\" or "\\host\share\"; 0 for neither.
std::size_t RootLength(const String& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
    if (!StartsWith(path, L"\\\\")) return 0;
    const std::size_t host = path.find(L'\\', 2);
    if (host == String::npos || host == 2) return 0;
    const std::size_t share = path.find(L'\\', host + 1);
    if (share == host + 1) return 0;
    return share == String::npos ? path.size() : share + 1;
}

// The long names of what exists of path (a short name would make the final
// path differ); what does not exist yet stays as given.
String LongForm(const String& path) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetLongPathNameW(path.c_str(), buffer, MAX_PATH * 4);
    if (length > 0 && length < MAX_PATH * 4) return buffer;
    const std::size_t root = RootLength(path);
    const std::size_t slash = path.find_last_of(L'\\');
    if (root == 0 || slash == String::npos || slash + 1 < root || slash + 1 >= path.size()) return path;
    const String name = path.substr(slash + 1);
    if (slash + 1 == root) return path.substr(0, root) + name;
    return LongForm(path.substr(0, slash)) + L"\\" + name;
}

// The folders from the root down to path, root first; empty when path has
// no drive or share root.
std::vector<String> WayTo(const String& path) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, buffer, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) return {};
    const String full = PlainForm(LongForm(PlainForm(buffer)));
    const std::size_t root = RootLength(full);
    if (root == 0) return {};
    std::vector<String> way{full.substr(0, root)};
    for (std::size_t at = root; at < full.size();) {
        std::size_t next = full.find(L'\\', at);
        if (next == String::npos) next = full.size();
        if (next > at) way.push_back(full.substr(0, next));
        at = next + 1;
    }
    return way;
}

String FinalPath(HANDLE folder, const String& path) {
    if (const auto& query = testseam::FinalPathOverride()) {
        String claimed = query(path);
        if (!claimed.empty()) return claimed;
    }
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(folder, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < buffer.size()) return String(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

// The attributes of the file behind the handle; INVALID_FILE_ATTRIBUTES when unreadable.
DWORD AttributesOf(HANDLE folder) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(folder, FileAttributeTagInfo, &tag, sizeof tag)) return INVALID_FILE_ATTRIBUTES;
    return tag.FileAttributes;
}

// A link or junction at path, or one on the way that the handle was opened
// through (then its final path names another place).
bool IsLink(HANDLE folder, DWORD attributes, const String& path) {
    return IsLinkAttribute(attributes) || IsLinkAttribute(GetFileAttributesW(path.c_str())) ||
           !SameFinalPath(FinalPath(folder, path), path);
}

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Owner and access list of the folder behind the handle; none when unreadable.
LocalMemory ReadDescriptor(HANDLE folder, const String& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (const auto& query = testseam::FolderDescriptorOverride()) {
        const String text = query(path);
        if (!text.empty()) {
            if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor,
                                                                      nullptr))
                return LocalMemory();
            return LocalMemory(descriptor);
        }
    }
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return LocalMemory();
    return LocalMemory(descriptor);
}

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Walks the way from the root down to path: chosen is the handle of path
// itself, or null to open it here. A folder that does not exist yet ends
// the walk: it must not be one that others could rename once it is made.
FolderVerdict CheckWay(const String& path, HANDLE chosen) {
    const std::vector<String> way = WayTo(path);
    if (way.size() < 2) return {FolderTrust::Unknown, path};
    const std::vector<BYTE> userSid = ProcessUserSid();
    PSID user = userSid.empty() ? nullptr : const_cast<BYTE*>(userSid.data());
    LocalMemory parent;
    for (std::size_t i = 0; i < way.size(); ++i) {
        const String& folder = way[i];
        const bool last = i + 1 == way.size();
        UniqueHandle opened;
        HANDLE handle = chosen;
        if (!last || !chosen) {
            opened = UniqueHandle(OpenFolderNoFollow(folder));
            handle = opened.get();
        }
        if (!handle) {
            if (!Missing(GetLastError())) return {FolderTrust::Unknown, folder};
            if (i == 0) return {FolderTrust::Trusted, {}};  // nothing can be made there
            const FolderTrust trust = OthersMay(parent.get(), FILE_DELETE_CHILD, false, user);
            if (trust != FolderTrust::Trusted) return {trust, folder};
            return {FolderTrust::Trusted, {}};
        }
        const DWORD attributes = AttributesOf(handle);
        if (i > 0 && attributes != INVALID_FILE_ATTRIBUTES && IsLink(handle, attributes, folder))
            return {FolderTrust::Link, folder};
        if (!IsFolder(attributes)) return {FolderTrust::Unknown, folder};
        LocalMemory descriptor = ReadDescriptor(handle, folder);
        if (!descriptor.get()) return {FolderTrust::Unknown, folder};
        if (i > 0) {
            FolderTrust trust = CheckWayTrust(descriptor.get(), parent.get(), user);
            if (trust == FolderTrust::Trusted && last) trust = CheckDescriptorTrust(descriptor.get(), user);
            if (trust != FolderTrust::Trusted) return {trust, folder};
        }
        parent = std::move(descriptor);
    }
    return {FolderTrust::Trusted, {}};
}

}  // namespace

HANDLE OpenFolderNoFollow(const String& path) {
    return CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_TRAVERSE | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

FolderTrust CheckDescriptorTrust(PSECURITY_DESCRIPTOR descriptor, PSID user) {
    const FolderTrust owner = OwnerTrust(descriptor, user);
    if (owner != FolderTrust::Trusted) return owner;
    return OthersMay(descriptor, kChangeRights, true, user);
}

FolderTrust CheckWayTrust(PSECURITY_DESCRIPTOR folder, PSECURITY_DESCRIPTOR parent, PSID user) {
    const FolderTrust owner = OwnerTrust(folder, user);
    if (owner != FolderTrust::Trusted) return owner;
    const FolderTrust own = OthersMay(folder, kWayRights, false, user);
    if (own != FolderTrust::Trusted) return own;
    return OthersMay(parent, FILE_DELETE_CHILD, false, user);
}

bool SameFinalPath(const String& finalPath, const String& path) {
    if (finalPath.empty()) return false;
    const String a = PlainForm(finalPath), b = PlainForm(path);
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

FolderVerdict CheckFolderTrust(HANDLE folder, const String& path) {
    if (folder == INVALID_HANDLE_VALUE || !folder) return {FolderTrust::Unknown, path};
    return CheckWay(path, folder);
}

FolderVerdict CheckFolderTrust(const String& path) { return CheckWay(path, nullptr); }
