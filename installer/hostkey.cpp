/*
 * Puts the all-users host certificate into the installation folder with an administrators-owned,
 * users-read descriptor. MakeAllUsersHostKey opens the checked folder and tries to open an
 * existing certificate without following a link. A found file only gets the descriptor again
 * through Protect. When no file has that name, a new key is made and CreateWith writes it under
 * the descriptor. Any other failure stops the run through CannotCreate.
 */
#include "installer/hostkey.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include <string>

#include "framework/ioutils.h"
#include "framework/ntfile.h"
#include "framework/owners.h"
#include "framework/security.h"
#include "installer/installtarget.h"
#include "sftpkit/ssh_certificate.h"
#include "support/hostcertificate.h"

namespace {

constexpr NTSTATUS kObjectNameNotFound = static_cast<NTSTATUS>(0xC0000034);

// NT statuses from the folder-relative calls are turned into Win32 codes so the system message
// text can be used.
String ErrorText(NTSTATUS status) { return SystemErrorText(RtlNtStatusToDosError(status)); }

// Owner Administrators; SYSTEM and Administrators full control, Users read;
// nothing handed down from the folder.
LocalMemory ReadOnlyForUsers(const String& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAllUsersReadOnlyFileSddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        CannotCreate(path, SystemErrorText(GetLastError()));
    return LocalMemory(descriptor);
}

void Protect(HANDLE file, PSECURITY_DESCRIPTOR descriptor, const String& path) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    // PROTECTED_DACL_SECURITY_INFORMATION stops the folder's inheritable entries from being merged
    // into the file's list.
    const DWORD error = SetSecurityInfo(file, SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                            PROTECTED_DACL_SECURITY_INFORMATION,
                                        owner, nullptr, dacl, nullptr);
    if (error != ERROR_SUCCESS) CannotCreate(path, SystemErrorText(error));
}

// A new file holding text, created with the descriptor; a file that could
// not be written whole goes again, so a later install never keeps it.
void CreateWith(HANDLE folder, const String& name, const std::string& text, PSECURITY_DESCRIPTOR descriptor,
                const String& path) {
    HANDLE created = nullptr;
    const NTSTATUS status =
        CreateInFolder(folder, name, GENERIC_WRITE | DELETE | SYNCHRONIZE, FILE_SHARE_READ, FILE_CREATE,
                       FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, created, descriptor);
    if (status < 0) CannotCreate(path, ErrorText(status));
    UniqueHandle file(created);
    if (WriteWhole(file.get(), text.data(), text.size())) return;
    // Saved before SetFileInformationByHandle can replace the last error.
    const DWORD error = GetLastError();
    FILE_DISPOSITION_INFO remove{TRUE};
    // The file is deleted when its handle closes, which happens as the throw below unwinds this
    // frame.
    SetFileInformationByHandle(file.get(), FileDispositionInfo, &remove, sizeof remove);
    throw EWriteError(L"Cannot write file \"" + path + L"\". " + SystemErrorText(error));
}

}  // namespace

void MakeAllUsersHostKey(const String& folder) {
    const String name = kHostCertificateFile;
    const String path = folder + L"\\" + name;
    UniqueHandle handle = OpenInstallFolder(folder, true, path);
    LocalMemory descriptor = ReadOnlyForUsers(path);
    HANDLE opened = nullptr;
    const NTSTATUS status = CreateInFolder(
        handle.get(), name, READ_CONTROL | WRITE_DAC | WRITE_OWNER | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
        FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, opened);
    if (status >= 0) {
        UniqueHandle existing(opened);
        Protect(existing.get(), descriptor.get(), path);
        return;
    }
    // Only kObjectNameNotFound leads on to a new key; a link, a denied open or any other status
    // stops the run.
    if (status != kObjectNameNotFound) CannotCreate(path, ErrorText(status));
    const HostCertificate certificate = CreateHostCertificate(kHostCertificateSubject, kHostCertificateSerialNumber);
    CreateWith(handle.get(), name, FormatHostCertificate(certificate), descriptor.get(), path);
}
