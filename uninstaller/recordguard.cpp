#include "uninstaller/recordguard.h"

#include <windows.h>

#include "framework/ioutils.h"
#include "support/xorfile.h"

namespace {

const wchar_t kProductKey[] = L"Software\\Kelvara";

struct FileId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
};

bool FolderId(const String& folder, FileId& id)
{
    HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return ok;
}

// A full path without stream names or device forms: "C:\a\b" or
// "\\server\share\a".
bool FullPlainPath(const String& value, const String& base, String& full)
{
    if (value.empty() || !TPath::HasValidPathChars(value)) return false;
    try {
        bool relative = TPath::GetPathRoot(value).empty();
        full = TPath::GetFullPath(relative ? TPath::Combine(base, value) : value);
    } catch (const Exception&) {
        return false;
    }
    return full.find(L':', 2) == String::npos && !TPath::IsRootPath(full);
}

std::vector<String> KeyParts(const String& path)
{
    std::vector<String> parts;
    String part;
    for (wchar_t c : path + L"\\") {
        if (c != L'\\') {
            part += c;
            continue;
        }
        parts.push_back(part);
        part.clear();
    }
    return parts;
}

}  // namespace

HKEY ScopeRoot(const String& scope)
{
    return scope == L"meonly" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

bool SameNameIgnoringCase(const String& a, const String& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool SameFolder(const String& a, const String& b)
{
    FileId first, second;
    return FolderId(a, first) && FolderId(b, second) && first.volume == second.volume && first.high == second.high &&
           first.low == second.low;
}

bool FileInFolder(const String& value, const String& base, const String& folder, String& full)
{
    String candidate;
    if (!FullPlainPath(value, base, candidate)) return false;
    if (!SameFolder(TPath::GetDirectoryName(candidate), folder)) return false;
    full = candidate;
    return true;
}

bool FileWithExtension(const String& value, const String& extension, const String& base, String& full)
{
    String candidate;
    if (!FullPlainPath(value, base, candidate)) return false;
    if (!SameNameIgnoringCase(TPath::GetExtension(candidate), extension)) return false;
    full = candidate;
    return true;
}

bool IsProductKeyHome(const String& regKeyHome)
{
    auto fields = SplitToStringList(regKeyHome, L';');
    return fields->Count() == 2 && SameNameIgnoringCase((*fields)[1], kProductKey);
}

bool IsProductKeyOrBelow(const String& scope, const String& path, const String& regKeyHome)
{
    if (!IsProductKeyHome(regKeyHome)) return false;
    auto home = SplitToStringList(regKeyHome, L';');
    if (ScopeRoot(scope) != ScopeRoot((*home)[0])) return false;
    std::vector<String> homeParts = KeyParts((*home)[1]);
    std::vector<String> parts = KeyParts(path);
    if (parts.size() < homeParts.size()) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty()) return false;
        if (i < homeParts.size() && !SameNameIgnoringCase(parts[i], homeParts[i])) return false;
    }
    return true;
}
