/*
 * Judges whether a folder may hold the all-users program and creates new folders in that form.
 * CheckFolderTrust opens nothing through a link, rejects links, then passes the folder's
 * descriptor to CheckDescriptorTrust. That function checks the owner first and then every allow
 * entry. An account is trusted when it is SYSTEM, Administrators, TrustedInstaller or the
 * installing user.
 */
#include "installer/foldertrust.h"

#include <aclapi.h>
#include <sddl.h>

#include "framework/owners.h"
#include "framework/security.h"

namespace {

// NT SERVICE\TrustedInstaller, which owns the system's own folders.
constexpr const wchar_t* kTrustedInstallerSid = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// Anything beyond reading, listing and running.
constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                      FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER;

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != FALSE; }

// Returns false when the TrustedInstaller account cannot be built, so that failure leaves an
// account untrusted.
bool IsTrusted(PSID sid, PSID installingUser) {
    if (IsWellKnown(sid, WinLocalSystemSid) || IsWellKnown(sid, WinBuiltinAdministratorsSid)) return true;
    if (installingUser && EqualSid(sid, installingUser)) return true;
    PSID trustedInstaller = nullptr;
    if (!ConvertStringSidToSidW(kTrustedInstallerSid, &trustedInstaller)) return false;
    const bool same = EqualSid(sid, trustedInstaller) != FALSE;
    LocalFree(trustedInstaller);
    return same;
}

bool IsDeny(BYTE type) {
    return type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
           type == ACCESS_DENIED_CALLBACK_ACE_TYPE || type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE;
}

// Whether a grant lets an untrusted account change the folder or, through
// inheritance, the files written into it.
bool GrantsOthersChange(const ACE_HEADER* header, PSID installingUser) {
    // Deny entries only take rights away, so they can never make a folder writable to others.
    if (IsDeny(header->AceType)) return false;
    // Every allow form starts with its mask; the plain and callback forms
    // then hold the account. Other forms are not expected on a folder.
    ACCESS_MASK mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->Mask;
    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    // Generic bits are turned into file rights first, so an entry granting GENERIC_WRITE or
    // GENERIC_ALL still meets kChangeRights; GENERIC_ALL becomes FILE_ALL_ACCESS, which holds
    // FILE_WRITE_DATA.
    MapGenericMask(&mask, &mapping);
    if ((mask & kChangeRights) == 0) return false;
    // Any allow form other than the plain and callback ones counts as a change grant, because its
    // account is not read.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) return true;
    auto* sid = reinterpret_cast<PSID>(const_cast<DWORD*>(&reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->SidStart));
    // CREATOR OWNER stands for whoever creates the file: here the installer.
    if (IsWellKnown(sid, WinCreatorOwnerSid)) return false;
    return !IsTrusted(sid, installingUser);
}

bool IsLinkAttribute(DWORD attributes) {
    // INVALID_FILE_ATTRIBUTES has every bit set, so it is excluded first; without that, a path
    // that cannot be read would count as a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

bool CreateAllUsersFolder(const String& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAllUsersFolderSddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    // The descriptor from the conversion is freed when owned goes out of scope, after
    // CreateDirectoryW has used it.
    LocalMemory owned(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    return CreateDirectoryW(path.c_str(), &attributes) != FALSE;
}

HANDLE OpenFolderNoFollow(const String& path) {
    // Backup semantics are needed to open a directory at all; all sharing is granted so the open
    // blocks no other program.
    return CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_TRAVERSE | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

FolderTrust CheckDescriptorTrust(PSECURITY_DESCRIPTOR descriptor, PSID installingUser) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner) return FolderTrust::Unknown;
    // The owner is checked before the entries; an untrusted owner means OtherOwner even when every
    // grant is trusted.
    if (!IsTrusted(owner, installingUser)) return FolderTrust::OtherOwner;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) return FolderTrust::Unknown;
    if (!present || !dacl) return FolderTrust::OtherWriter;  // no list: everyone may do everything
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) return FolderTrust::Unknown;
        // The first entry that lets an untrusted account change anything decides; the rest are not
        // read.
        if (GrantsOthersChange(static_cast<const ACE_HEADER*>(ace), installingUser)) return FolderTrust::OtherWriter;
    }
    return FolderTrust::Trusted;
}

FolderTrust CheckFolderTrust(HANDLE folder, const String& path, PSID installingUser) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(folder, FileAttributeTagInfo, &tag, sizeof tag)) return FolderTrust::Unknown;
    if (IsLinkAttribute(tag.FileAttributes) || IsLinkAttribute(GetFileAttributesW(path.c_str())))
        return FolderTrust::Link;
    // A handle that names a plain file, not a folder, gives Unknown.
    if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FolderTrust::Unknown;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return FolderTrust::Unknown;
    // The descriptor from GetSecurityInfo stays alive until the check returns and is freed
    // afterwards.
    LocalMemory owned(descriptor);
    return CheckDescriptorTrust(descriptor, installingUser);
}

FolderTrust CheckFolderTrust(const String& path) {
    HANDLE folder = OpenFolderNoFollow(path);
    // When the folder cannot be opened, a path shown as a link still reports Link rather than
    // Unknown.
    if (folder == INVALID_HANDLE_VALUE) return IsLinkAttribute(GetFileAttributesW(path.c_str())) ? FolderTrust::Link
                                                                                                  : FolderTrust::Unknown;
    std::vector<BYTE> user = ProcessUserSid();
    // With no user SID to hand, only the fixed trusted accounts pass.
    const FolderTrust trust = CheckFolderTrust(folder, path, user.empty() ? nullptr : user.data());
    CloseHandle(folder);
    return trust;
}
