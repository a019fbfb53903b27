#include "uninstaller/recordguard.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "framework/environment.h"
#include "framework/ioutils.h"
#include "support/xorfile.h"

namespace {

const wchar_t kProductName[] = L"Kelvara";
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

// A full path on a drive, or on a share when shares are allowed, without
// stream names: "C:\a\b", "\\srv\share\a". Decided on the text alone.
bool FullPlainPath(const String& value, const String& base, bool shares, String& full)
{
    auto refused = [shares](const String& path) { return IsDeviceOrUncPath(path) && !(shares && IsSharePath(path)); };
    if (value.empty() || !TPath::HasValidPathChars(value) || refused(value)) return false;
    try {
        bool relative = TPath::GetPathRoot(value).empty();
        full = TPath::GetFullPath(relative ? TPath::Combine(base, value) : value);
    } catch (const Exception&) {
        return false;
    }
    // A base on a share, or a reserved device name such as "CON", turns
    // into one of the refused forms only here.
    return !refused(full) && full.find(L':', 2) == String::npos && !TPath::IsRootPath(full);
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
    // An install on a share is removed from there: its own folder's files may be named so.
    if (!FullPlainPath(value, base, IsSharePath(folder), candidate)) return false;
    if (!SameFolder(TPath::GetDirectoryName(candidate), folder)) return false;
    full = candidate;
    return true;
}

bool AnyIgnoringCase(const String& text, const std::vector<String>& candidates)
{
    for (const String& candidate : candidates)
        if (SameNameIgnoringCase(text, candidate)) return true;
    return false;
}

bool FileInPlace(const String& value, const std::vector<String>& names, const std::vector<String>& folders,
                 const String& base, String& full)
{
    // A folder on a share (a redirected desktop) is named through it; its
    // files may be too, and then only that very folder's.
    bool shares = std::any_of(folders.begin(), folders.end(), IsSharePath);
    String candidate;
    if (!FullPlainPath(value, base, shares, candidate)) return false;
    if (!AnyIgnoringCase(TPath::GetFileName(candidate), names)) return false;
    if (!AnyIgnoringCase(TPath::GetDirectoryName(candidate), folders)) return false;
    full = candidate;
    return true;
}

bool IsDeviceOrUncPath(const String& value)
{
    auto separator = [&value](std::size_t i) { return i < value.size() && TPath::IsPathSeparator(value[i]); };
    bool twoSeparators = separator(0) && separator(1);
    bool ntPrefix = separator(0) && value.size() >= 4 && value[1] == L'?' && value[2] == L'?' && separator(3);
    return twoSeparators || ntPrefix;
}

bool IsSharePath(const String& value)
{
    if (!IsDeviceOrUncPath(value) || value.size() < 3 || value[1] == L'?') return false;
    // "\\.\" and "\\?\" lead to devices; "\\.host" is a server's name.
    bool deviceMark = value[2] == L'.' || value[2] == L'?';
    return !(deviceMark && (value.size() == 3 || TPath::IsPathSeparator(value[3])));
}

std::vector<String> ShortcutFolders()
{
    struct Source {
        const KNOWNFOLDERID* id;
        const wchar_t* variable;
        const wchar_t* below;
    };
    const Source sources[] = {
        {&FOLDERID_Desktop, L"USERPROFILE", L"Desktop"},
        {&FOLDERID_PublicDesktop, L"PUBLIC", L"Desktop"},
        {&FOLDERID_Programs, L"APPDATA", L"Microsoft\\Windows\\Start Menu\\Programs"},
        {&FOLDERID_CommonPrograms, L"ALLUSERSPROFILE", L"Microsoft\\Windows\\Start Menu\\Programs"},
    };
    std::vector<String> folders;
    for (const auto& [id, variable, below] : sources) {
        String shell = KnownFolderPath(*id);
        if (!shell.empty()) folders.push_back(shell);
        // The installer names these folders from the environment too; where a
        // folder is redirected the two differ, and its own shortcuts must
        // still go. A share from there only where the installer takes it:
        // when the shell cannot say.
        String base = GetEnvironmentValue(variable);
        bool share = shell.empty() && IsSharePath(base);
        if (base.empty() || (IsDeviceOrUncPath(base) && !share) || TPath::GetPathRoot(base).empty()) continue;
        try {
            folders.push_back(TPath::DropTrailingSeparators(TPath::GetFullPath(TPath::Combine(base, below))));
        } catch (const Exception&) {
        }
    }
    return folders;
}

std::vector<String> ShortcutNames()
{
    return {String(kProductName) + L".lnk", L"Uninstall " + String(kProductName) + L".lnk"};
}

std::vector<String> IniFolders()
{
    String appData = GetEnvironmentValue(L"LOCALAPPDATA");
    if (appData.empty() || IsDeviceOrUncPath(appData)) return {};
    try {
        return {TPath::DropTrailingSeparators(TPath::GetFullPath(TPath::Combine(appData, kProductName)))};
    } catch (const Exception&) {
        return {};
    }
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
