/*
 * Turns SFTP status codes into the texts sent in STATUS replies, and folds Win32 errors into the
 * few statuses a version 3 client knows. Errors meaning a name or path is not found become
 * NoSuchFile, access, sharing and lock errors become PermissionDenied, and anything else becomes
 * Failure.
 */
#include "sftpkit/sftp_status.h"

#include <windows.h>

namespace sftp {

const char* StatusMessage(int status) {
    switch (status) {
        case SftpStatusOk: return "Success";
        case SftpStatusEof: return "End of file";
        case SftpStatusNoSuchFile: return "No such file";
        case SftpStatusPermissionDenied: return "Permission denied";
        case SftpStatusFailure: return "Failure";
        case SftpStatusBadMessage: return "Bad message";
        case SftpStatusOpUnsupported: return "Operation unsupported";
        // Unknown codes read as Failure, so every reply still carries a text.
        default: return "Failure";
    }
}

int StatusFromWin32(uint32_t error) {
    switch (error) {
        case ERROR_SUCCESS:
            return SftpStatusOk;
        case ERROR_HANDLE_EOF:
            return SftpStatusEof;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return SftpStatusNoSuchFile;
        case ERROR_ACCESS_DENIED:
        // To the client, sharing and lock conflicts look the same as denied access.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_CANT_ACCESS_FILE:
            return SftpStatusPermissionDenied;
        default:
            return SftpStatusFailure;
    }
}

}  // namespace sftp
