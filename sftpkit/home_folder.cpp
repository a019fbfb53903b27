#include "sftpkit/home_folder.h"

#include <aclapi.h>
#include <winternl.h>

#include "framework/owners.h"
#include "framework/security.h"
#include "framework/streams.h"

namespace sftp {

namespace {

// What requests need of the folder: names looked up and made inside it.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// "X:\..." or "\\server\share\...": absolute, no device or "\\?\" namespace.
bool IsAbsoluteRoot(const std::wstring& root) {
    if (root.size() >= 3 && ((root[0] >= L'A' && root[0] <= L'Z') || (root[0] >= L'a' && root[0] <= L'z')) &&
        root[1] == L':' && IsSeparator(root[2])) {
        return true;
    }
    if (root.size() >= 5 && root[0] == L'\\' && root[1] == L'\\' && root[2] != L'?' && root[2] != L'.' &&
        !IsSeparator(root[2])) {
        return true;
    }
    return false;
}

// The "\\?\" form of an absolute folder path; empty when it is not one.
std::wstring LongPathOf(const std::wstring& dir) {
    if (!IsAbsoluteRoot(dir) || dir.find(L'\0') != std::wstring::npos) return {};
    DWORD n = GetFullPathNameW(dir.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(dir.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return {};
    full.resize(n);
    StripTrailingSeparator(full);
    return full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
}

// The file's number on its volume: one cheap query, asked for every request.
bool FileIndexOf(HANDLE h, int64_t& index) {
    LARGE_INTEGER number{};  // FILE_INTERNAL_INFORMATION
    IO_STATUS_BLOCK io{};
    if (NtQueryInformationFile(h, &io, &number, sizeof number, static_cast<FILE_INFORMATION_CLASS>(6)) < 0) {
        return false;
    }
    index = number.QuadPart;
    return true;
}

LinkOwnerFn& LinkOwnerOverride() {
    static LinkOwnerFn fn;
    return fn;
}

NamedAttributesFn& NamedAttributesOverride() {
    static NamedAttributesFn fn;
    return fn;
}

// The attributes of the object behind `named` itself; INVALID_FILE_ATTRIBUTES
// when they cannot be read.
DWORD NamedAttributes(const std::wstring& path, HANDLE named) {
    if (const NamedAttributesFn& query = NamedAttributesOverride()) return query(path, named);
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(named, FileAttributeTagInfo, &info, sizeof info)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return info.FileAttributes;
}

std::vector<BYTE> RecordedOwner(HANDLE link) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(link, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    LocalMemory owned(descriptor);
    if (owner == nullptr || !IsValidSid(owner)) return {};
    const auto* bytes = static_cast<const BYTE*>(owner);
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(owner));
}

// Only an account that could change the folder itself anyway may point it elsewhere.
bool MayRedirect(const std::vector<BYTE>& owner) {
    if (owner.empty()) return false;
    auto* sid = reinterpret_cast<PSID>(const_cast<BYTE*>(owner.data()));
    if (!IsValidSid(sid)) return false;
    if (IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) return true;
    std::vector<BYTE> running = ProcessUserSid();
    return !running.empty() && EqualSid(sid, running.data());
}

std::wstring Missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? L"does not exist."
                                                                           : L"cannot be opened: " +
                                                                                 SystemErrorText(error);
}

}  // namespace

std::shared_ptr<const HomeFolder> HomeFolder::Open(const std::wstring& dir, std::wstring& why) {
    auto fail = [&](const std::wstring& reason) {
        why = L"The home directory \"" + dir + L"\" " + reason;
        return nullptr;
    };
    if (dir.empty()) {
        why = L"No home directory is set.";
        return nullptr;
    }
    std::wstring path = LongPathOf(dir);
    if (path.empty()) return fail(L"is not a full path.");
    // The name itself, not followed: the link question and the owner are
    // asked of this object, and a folder is kept as it was opened here.
    WinHandle named(CreateFileW(path.c_str(), kFolderAccess | READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!named) return fail(Missing(GetLastError()));
    DWORD attributes = NamedAttributes(path, named.get());
    if (attributes == INVALID_FILE_ATTRIBUTES) return fail(Missing(GetLastError()));

    std::shared_ptr<HomeFolder> folder(new HomeFolder);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        const LinkOwnerFn& query = LinkOwnerOverride();
        std::vector<BYTE> owner = query ? query(named.get()) : RecordedOwner(named.get());
        if (owner.empty()) return fail(L"is a link or junction whose owner cannot be read.");
        if (!MayRedirect(owner)) return fail(L"is a link or junction that another account owns.");
        folder->handle_ = WinHandle(CreateFileW(path.c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!folder->handle_) return fail(Missing(GetLastError()));
        // The link that was checked is the one that was followed.
        if (!PathStillLeadsTo(path, FILE_FLAG_OPEN_REPARSE_POINT, named.get())) {
            return fail(L"changed while it was opened.");
        }
    } else {
        folder->handle_ = std::move(named);
    }
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(folder->Handle(), FileBasicInfo, &basic, sizeof basic)) {
        return fail(Missing(GetLastError()));
    }
    if (!(basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return fail(L"is not a folder.");
    folder->finalPath_ = FinalPathOf(folder->Handle());
    StripTrailingSeparator(folder->finalPath_);
    if (folder->finalPath_.empty() || !FileIndexOf(folder->Handle(), folder->fileIndex_)) {
        return fail(Missing(GetLastError()));
    }
    folder->given_ = dir;
    folder->path_ = path;
    return folder;
}

bool HomeFolder::IsThisFolder(HANDLE h) const {
    int64_t index = 0;
    if (!FileIndexOf(h, index) || index != fileIndex_) return false;
    std::wstring final = FinalPathOf(h);
    StripTrailingSeparator(final);
    return EqualsNoCase(final, finalPath_);
}

bool HomeFolder::TakeGoneLine(std::wstring& line) const {
    if (goneSaid_.exchange(true)) return false;
    line = L"The home directory \"" + given_ + L"\" is no longer there.";
    return true;
}

void SetLinkOwnerQuery(LinkOwnerFn fn) { LinkOwnerOverride() = std::move(fn); }

void SetNamedAttributesQuery(NamedAttributesFn fn) { NamedAttributesOverride() = std::move(fn); }

}  // namespace sftp
