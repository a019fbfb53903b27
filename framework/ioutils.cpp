#include "framework/ioutils.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "framework/testseam.h"

namespace {

String SystemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    String message = n ? String(text, n) : L"System error " + std::to_wstring(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

[[noreturn]] void RaiseLastError(const String& what, const String& path)
{
    DWORD code = GetLastError();
    throw EInOutError(what + L" \"" + path + L"\": " + SystemMessage(code));
}

void CheckPathChars(const String& path)
{
    if (!TPath::HasValidPathChars(path))
        throw EArgumentException(L"Invalid characters in path: \"" + path + L"\"");
}

bool HasDriveLetter(const String& path)
{
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

bool IsUncPath(const String& path)
{
    return path.size() >= 2 && TPath::IsPathSeparator(path[0]) && TPath::IsPathSeparator(path[1]);
}

// Length of '\\server\share' (without the separator that may follow it).
std::size_t UncRootLength(const String& path)
{
    std::size_t i = 2;
    while (i < path.size() && !TPath::IsPathSeparator(path[i])) ++i;  // server
    if (i < path.size()) ++i;
    while (i < path.size() && !TPath::IsPathSeparator(path[i])) ++i;  // share
    return i;
}

// Length of the part of the path that names its root, separator included
// for a drive ('C:\' -> 3) but not for a share ('\\s\x' -> 5).
std::size_t RootLength(const String& path)
{
    if (IsUncPath(path)) return UncRootLength(path);
    if (HasDriveLetter(path))
        return path.size() > 2 && TPath::IsPathSeparator(path[2]) ? 3 : 2;
    if (!path.empty() && TPath::IsPathSeparator(path[0])) return 1;
    return 0;
}

std::size_t LastSeparator(const String& path)
{
    return path.find_last_of(L"\\/");
}

// The attributes of what the path leads to. Windows reports a symbolic link
// or junction with its own attributes, whatever its target is or whether it
// has one; opening it reaches the target. INVALID_FILE_ATTRIBUTES when the
// path leads nowhere, a broken link included.
DWORD FollowedAttributes(const String& path)
{
    const auto& query = testseam::FileAttributesOverride();
    DWORD attributes = query ? query(path.c_str()) : GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return attributes;
    HANDLE target = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(target, &info);
    CloseHandle(target);
    return read ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool WriteWhole(HANDLE file, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

bool FileExists(const String& fileName)
{
    DWORD attributes = FollowedAttributes(fileName);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const String& directory)
{
    DWORD attributes = FollowedAttributes(directory);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

String ExtractFileDrive(const String& path)
{
    if (IsUncPath(path)) return path.substr(0, UncRootLength(path));
    if (HasDriveLetter(path)) return path.substr(0, 2);
    return String();
}

String GetModulePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return String();
        if (n < buffer.size()) return String(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

String GetModuleFolder()
{
    String path = GetModulePath();
    return path.empty() ? path : TPath::GetDirectoryName(path);
}

bool TPath::HasValidPathChars(const String& path)
{
    for (wchar_t c : path) {
        if (c < 0x20 || c == L'"' || c == L'<' || c == L'>' || c == L'|' || c == L'*' || c == L'?')
            return false;
    }
    return true;
}

String TPath::GetDirectoryName(const String& path)
{
    CheckPathChars(path);
    std::size_t rootLength = RootLength(path);
    if (path.size() <= rootLength) return String();  // a root has no folder above it
    std::size_t separator = LastSeparator(path);
    if (separator == String::npos || separator < rootLength)
        return path.substr(0, rootLength);  // 'C:\a.txt' -> 'C:\', 'C:a' -> 'C:', 'a' -> ''
    std::size_t end = separator;
    while (end > rootLength && IsPathSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

String TPath::GetFileName(const String& path)
{
    std::size_t separator = LastSeparator(path);
    if (separator != String::npos) return path.substr(separator + 1);
    if (HasDriveLetter(path)) return path.substr(2);
    return path;
}

String TPath::GetFileNameWithoutExtension(const String& path)
{
    String name = GetFileName(path);
    std::size_t dot = name.rfind(L'.');
    return dot == String::npos ? name : name.substr(0, dot);
}

String TPath::GetExtension(const String& path)
{
    String name = GetFileName(path);
    std::size_t dot = name.rfind(L'.');
    if (dot == String::npos || dot + 1 == name.size()) return String();
    return name.substr(dot);
}

String TPath::GetFullPath(const String& path)
{
    if (path.empty()) throw EArgumentException(L"The path is empty");
    CheckPathChars(path);
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) throw EArgumentException(L"Invalid path: \"" + path + L"\"");
    std::vector<wchar_t> buffer(n);
    n = GetFullPathNameW(path.c_str(), n, buffer.data(), nullptr);
    if (n == 0 || n >= buffer.size()) throw EArgumentException(L"Invalid path: \"" + path + L"\"");
    return String(buffer.data(), n);
}

String TPath::GetPathRoot(const String& path)
{
    std::size_t length = RootLength(path);
    if (IsUncPath(path)) return path.substr(0, length) + L"\\";
    return path.substr(0, length);
}

bool TPath::IsRootPath(const String& path)
{
    String trimmed = DropTrailingSeparators(path);
    if (trimmed.empty()) return false;
    if (IsUncPath(path)) return UncRootLength(path) >= trimmed.size();
    return RootLength(trimmed) >= trimmed.size();
}

String TPath::DropTrailingSeparators(const String& path)
{
    std::size_t keep = RootLength(path);
    if (IsUncPath(path)) keep = 2;
    std::size_t end = path.size();
    while (end > keep && IsPathSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

String TPath::Combine(const String& a, const String& b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    String left = a;
    while (!left.empty() && IsPathSeparator(left.back())) left.pop_back();
    std::size_t start = 0;
    while (start < b.size() && IsPathSeparator(b[start])) ++start;
    return left + L"\\" + b.substr(start);
}

String TPath::GetHomePath()
{
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return String();
    return buffer;
}

String TPath::GetTempPath()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    return String(buffer, n);
}

void TFile::Delete(const String& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!DeleteFileW(path.c_str())) RaiseLastError(L"Cannot delete file", path);
}

void TFile::WriteAllBytes(const String& path, const void* data, std::size_t size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) RaiseLastError(L"Cannot create file", path);
    const bool ok = WriteWhole(file, data, size);
    DWORD code = GetLastError();
    CloseHandle(file);
    if (!ok) {
        SetLastError(code);
        RaiseLastError(L"Cannot write file", path);
    }
}

std::int64_t TFile::GetSize(const String& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        RaiseLastError(L"Cannot read the size of file", path);
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void TDirectory::CreateDirectory(const String& path)
{
    String full = TPath::DropTrailingSeparators(TPath::GetFullPath(path));
    if (DirectoryExists(full)) return;
    String parent = TPath::GetDirectoryName(full);
    if (!parent.empty() && parent != full) CreateDirectory(parent);
    if (!::CreateDirectoryW(full.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        RaiseLastError(L"Cannot create directory", full);
}

void TDirectory::Delete(const String& path, bool recursive)
{
    if (recursive) {
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW(TPath::Combine(path, L"*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                String name = entry.cFileName;
                if (name == L"." || name == L"..") continue;
                String child = TPath::Combine(path, name);
                // A link to a folder is removed itself; its target stays.
                bool isFolder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
                bool isLink = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
                if (isFolder && !isLink) {
                    Delete(child, true);
                } else if (isFolder) {
                    if (!RemoveDirectoryW(child.c_str())) RaiseLastError(L"Cannot remove directory", child);
                } else {
                    TFile::Delete(child);
                }
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
    }
    if (!RemoveDirectoryW(path.c_str())) RaiseLastError(L"Cannot remove directory", path);
}
