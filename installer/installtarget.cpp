#include "installer/installtarget.h"

#include <windows.h>

#include <sddl.h>
#include <winternl.h>

#include "framework/foldertrust.h"
#include "framework/ioutils.h"
#include "framework/ntfile.h"
#include "framework/owners.h"
#include "framework/security.h"

namespace {

HANDLE OpenFolder(const String& folder, bool allUsers) {
    if (allUsers) return OpenFolderNoFollow(folder);
    // The person's own folder, wherever their own links lead it.
    return CreateFileW(folder.c_str(), FILE_TRAVERSE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool Trusted(HANDLE folder, const String& path) { return CheckFolderTrust(folder, path).trust == FolderTrust::Trusted; }

// Creates the folder (one level) with a descriptor like the program-files
// folder's: SYSTEM and Administrators full control, Users read and run,
// nothing inherited from the parent.
void CreateAllUsersFolder(const String& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAllUsersFolderSddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return;
    LocalMemory owned(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    CreateDirectoryW(path.c_str(), &attributes);
}

// name inside the folder behind folder; created, or truncated when it exists.
HANDLE CreateIn(HANDLE folder, const String& name, DWORD& error) {
    HANDLE file = INVALID_HANDLE_VALUE;
    const NTSTATUS status = CreateInFolder(folder, name, GENERIC_WRITE | SYNCHRONIZE, FILE_SHARE_READ, FILE_OVERWRITE_IF,
                                           FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, file);
    error = status < 0 ? RtlNtStatusToDosError(status) : ERROR_SUCCESS;
    return file;
}

}  // namespace

bool PrepareInstallFolder(const String& folder, bool allUsers) {
    if (!DirectoryExists(folder)) {
        if (allUsers) CreateAllUsersFolder(folder);
        else CreateDirectoryW(folder.c_str(), nullptr);
    }
    if (!DirectoryExists(folder)) return false;
    if (!allUsers) return true;
    UniqueHandle handle(OpenFolderNoFollow(folder));
    return handle && Trusted(handle.get(), folder);
}

[[noreturn]] void CannotCreate(const String& path, const String& reason) {
    throw EFCreateError(L"Cannot create file \"" + path + L"\". " + reason);
}

UniqueHandle OpenInstallFolder(const String& folder, bool allUsers, const String& path) {
    UniqueHandle handle(OpenFolder(folder, allUsers));
    if (!handle) CannotCreate(path, SystemErrorText(GetLastError()));
    if (allUsers && !Trusted(handle.get(), folder))
        CannotCreate(path, L"The installation directory is a link or can be changed by other users.");
    return handle;
}

void SaveToInstallFolder(const String& folder, bool allUsers, const String& name, TCustomMemoryStream& data) {
    const String path = folder + L"\\" + name;
    UniqueHandle handle = OpenInstallFolder(folder, allUsers, path);
    DWORD error = ERROR_SUCCESS;
    UniqueHandle file(CreateIn(handle.get(), name, error));
    if (!file) CannotCreate(path, SystemErrorText(error));
    if (!WriteWhole(file.get(), data.Memory(), static_cast<std::size_t>(data.Size())))
        throw EWriteError(L"Cannot write file \"" + path + L"\". " + SystemErrorText(GetLastError()));
}
