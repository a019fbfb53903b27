#pragma once
// Small Win32 helpers shared by the resolver and the engine: final paths, and file information as SFTP attributes.
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/owners.h"
#include "sftpkit/sftp_engine.h"

namespace sftp {

using WinHandle = UniqueHandle;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The handle's final path ("\\?\C:\dir\name"), links and junctions resolved; empty on failure.
std::wstring FinalPathOf(HANDLE h);
// Drops trailing separators, but keeps "X:\" whole: without it, it names a current directory.
void StripTrailingSeparator(std::wstring& path);
// Equal as Windows compares names (ordinal, case-insensitive).
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// Unix seconds from a FILETIME, clamped to what a version 3 attribute holds.
uint32_t UnixTimeFromFileTime(const FILETIME& ft);
FILETIME FileTimeFromUnixTime(uint32_t seconds);

// Attributes for replies and listings from what Windows reports.
SftpAttributes AttributesFromInfo(DWORD fileAttributes, uint64_t size, const FILETIME& lastAccess,
                                  const FILETIME& lastWrite);
SftpAttributes AttributesFromInfo(const BY_HANDLE_FILE_INFORMATION& info);
// Current attributes of an open file or directory, or a status.
int QueryAttributes(HANDLE h, SftpAttributes& out);
// Access and modification times from `attrs` (when it carries them).
int ApplyTimes(HANDLE h, const SftpAttributes& attrs);
// Marks an open object for deletion; it goes when its last handle closes.
int DeleteByHandle(HANDLE h);
// Empties an open file.
int TruncateByHandle(HANDLE h);
// The two handles are the same file or folder (volume and file index).
bool SameFile(HANDLE a, HANDLE b);
// `path` (opened with `flags`) still leads to the object behind `h`. Wine
// works by path where Windows works by handle: checked just before a use.
bool PathStillLeadsTo(const std::wstring& path, DWORD flags, HANDLE h);

// Opens (FILE_OPEN) or creates (FILE_CREATE) `name`, one component, inside
// the folder behind `folder`: the name is looked up in that folder itself,
// whatever its path has come to mean since it was opened. `options` are
// NtCreateFile's (FILE_DIRECTORY_FILE, FILE_NON_DIRECTORY_FILE, ...).
int OpenRelative(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG disposition, ULONG options,
                 WinHandle& out);
// Moves the object behind `h` to `name` inside the folder behind `folder`;
// an existing name is never replaced.
int RenameRelative(HANDLE h, HANDLE folder, const std::wstring& name);
// Reads up to `len` bytes at `offset`; fewer only at the end of the file.
int ReadAt(HANDLE h, uint64_t offset, uint8_t* buf, size_t len, size_t& got);
// Writes all of `buf` at `offset`, or at the end of the file when `append`.
int WriteAt(HANDLE h, bool append, uint64_t offset, const uint8_t* buf, size_t len);

}  // namespace sftp
