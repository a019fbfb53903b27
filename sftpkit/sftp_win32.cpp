#include "sftpkit/sftp_win32.h"

#include <winternl.h>

#include <cstring>
#include <vector>

#include "framework/ntfile.h"
#include "sftpkit/sftp_status.h"

// Positioned reads and writes through ntdll itself: ReadFile and WriteFile
// with an OVERLAPPED also post a completion for every call, which costs Wine
// a server round trip even when no port is bound to the handle.
extern "C" NTSTATUS NTAPI NtReadFile(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                     PLARGE_INTEGER, PULONG);
extern "C" NTSTATUS NTAPI NtWriteFile(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK, const void*, ULONG,
                                      PLARGE_INTEGER, PULONG);

namespace sftp {

namespace {
constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ULL;  // 1970-01-01 in 100 ns units
constexpr uint64_t kTicksPerSecond = 10000000ULL;
constexpr NTSTATUS kEndOfFile = static_cast<NTSTATUS>(0xC0000011L);

int StatusFromNtStatus(NTSTATUS status) {
    return StatusFromWin32(RtlNtStatusToDosError(status));
}
}  // namespace

std::wstring FinalPathOf(HANDLE h) {
    std::vector<wchar_t> buf(MAX_PATH + 1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < buf.size()) return std::wstring(buf.data(), n);
        buf.resize(n + 1);
    }
    return {};
}

void StripTrailingSeparator(std::wstring& path) {
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/') && path[path.size() - 2] != L':') {
        path.pop_back();
    }
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

uint32_t UnixTimeFromFileTime(const FILETIME& ft) {
    uint64_t ticks = (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
    if (ticks <= kUnixEpochInFileTime) return 0;
    uint64_t seconds = (ticks - kUnixEpochInFileTime) / kTicksPerSecond;
    return seconds > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(seconds);
}

FILETIME FileTimeFromUnixTime(uint32_t seconds) {
    uint64_t ticks = kUnixEpochInFileTime + uint64_t{seconds} * kTicksPerSecond;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

SftpAttributes AttributesFromInfo(DWORD fileAttributes, uint64_t size, const FILETIME& lastAccess,
                                  const FILETIME& lastWrite) {
    SftpAttributes a;
    a.flags = SftpAttributes::HasSize | SftpAttributes::HasPermissions | SftpAttributes::HasTimes;
    bool directory = (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    a.size = directory ? 0 : size;
    if (directory) {
        a.permissions = 0040000 | 0755;
    } else {
        a.permissions = 0100000 | ((fileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644);
    }
    a.atime = UnixTimeFromFileTime(lastAccess);
    a.mtime = UnixTimeFromFileTime(lastWrite);
    return a;
}

SftpAttributes AttributesFromInfo(const BY_HANDLE_FILE_INFORMATION& info) {
    uint64_t size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return AttributesFromInfo(info.dwFileAttributes, size, info.ftLastAccessTime, info.ftLastWriteTime);
}

int QueryAttributes(HANDLE h, SftpAttributes& out) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return StatusFromWin32(GetLastError());
    out = AttributesFromInfo(info);
    return SftpStatusOk;
}

int ApplyTimes(HANDLE h, const SftpAttributes& attrs) {
    if (!(attrs.flags & SftpAttributes::HasTimes)) return SftpStatusOk;
    FILETIME access = FileTimeFromUnixTime(attrs.atime);
    FILETIME write = FileTimeFromUnixTime(attrs.mtime);
    return SetFileTime(h, nullptr, &access, &write) ? SftpStatusOk : StatusFromWin32(GetLastError());
}

int DeleteByHandle(HANDLE h) {
    FILE_DISPOSITION_INFO info{TRUE};
    return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) ? SftpStatusOk
                                                                                 : StatusFromWin32(GetLastError());
}

int TruncateByHandle(HANDLE h) {
    FILE_END_OF_FILE_INFO info{};
    return SetFileInformationByHandle(h, FileEndOfFileInfo, &info, sizeof info) ? SftpStatusOk
                                                                               : StatusFromWin32(GetLastError());
}

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia;
    BY_HANDLE_FILE_INFORMATION ib;
    return GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

bool PathStillLeadsTo(const std::wstring& path, DWORD flags, HANDLE h) {
    WinHandle again(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return again && SameFile(again.get(), h);
}

int OpenRelative(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG disposition, ULONG options,
                 WinHandle& out) {
    out.Reset();
    HANDLE h = nullptr;
    // Synchronous, as CreateFileW without FILE_FLAG_OVERLAPPED would open it.
    NTSTATUS status = CreateInFolder(folder, name, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, kShareAll, disposition,
                                     options | FILE_SYNCHRONOUS_IO_NONALERT, h);
    if (status < 0) return StatusFromNtStatus(status);
    out = WinHandle(h);
    return SftpStatusOk;
}

int RenameRelative(HANDLE h, HANDLE folder, const std::wstring& name) {
    // NtSetInformationFile itself: Wine's SetFileInformationByHandle turns the
    // name into a full path of the current directory and ignores the folder.
    size_t nameBytes = name.size() * sizeof(wchar_t);
    std::vector<uint8_t> buf(sizeof(FILE_RENAME_INFORMATION) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buf.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = folder;
    info->FileNameLength = static_cast<ULONG>(nameBytes);
    std::memcpy(info->FileName, name.data(), nameBytes);
    IO_STATUS_BLOCK io{};
    NTSTATUS status = NtSetInformationFile(h, &io, info, static_cast<ULONG>(buf.size()), FileRenameInformation);
    return status < 0 ? StatusFromNtStatus(status) : SftpStatusOk;
}

int ReadAt(HANDLE h, uint64_t offset, uint8_t* buf, size_t len, size_t& got) {
    got = 0;
    while (got < len) {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset + got);
        IO_STATUS_BLOCK io{};
        NTSTATUS status = NtReadFile(h, nullptr, nullptr, nullptr, &io, buf + got, static_cast<ULONG>(len - got), &at,
                                     nullptr);
        if (status == kEndOfFile) break;
        if (status < 0) return StatusFromNtStatus(status);
        if (io.Information == 0) break;
        got += io.Information;
    }
    return SftpStatusOk;
}

int WriteAt(HANDLE h, bool append, uint64_t offset, const uint8_t* buf, size_t len) {
    size_t done = 0;
    while (done < len) {
        // All ones is "at the end of the file", whatever the client said.
        LARGE_INTEGER at;
        at.QuadPart = append ? -1 : static_cast<LONGLONG>(offset + done);
        IO_STATUS_BLOCK io{};
        NTSTATUS status = NtWriteFile(h, nullptr, nullptr, nullptr, &io, buf + done, static_cast<ULONG>(len - done),
                                      &at, nullptr);
        if (status < 0) return StatusFromNtStatus(status);
        if (io.Information == 0) return SftpStatusFailure;
        done += io.Information;
    }
    return SftpStatusOk;
}

}  // namespace sftp
