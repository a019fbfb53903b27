/*
 * Validates a typed installation folder. HasAbsolutePrefix rejects relative text before any
 * resolution. ComparableFolder then normalizes both the text and each system folder from
 * SystemFolders to one form. A folder is refused when it is a root or equals a system folder.
 */
#include "installer/installfolder.h"

#include <windows.h>

#include <cwctype>

#include "framework/environment.h"
#include "framework/ioutils.h"
#include "framework/knownfolder.h"

namespace {

bool IsSeparator(wchar_t c) { return TPath::IsPathSeparator(c); }

// "X:\" or "\\server\share\" at the start.
bool HasAbsolutePrefix(const String& text) {
    // "C:\Apps" passes; "C:Apps", which is relative to the drive's current folder, does not.
    if (text.size() >= 3 && std::iswalpha(text[0]) && text[1] == L':' && IsSeparator(text[2])) return true;
    if (text.size() < 2 || !IsSeparator(text[0]) || !IsSeparator(text[1])) return false;
    const std::size_t serverEnd = text.find_first_of(L"\\/", 2);
    // "\\\server" (an empty server name) and "\\server" with nothing after the server are
    // rejected.
    if (serverEnd == String::npos || serverEnd == 2) return false;
    const std::size_t shareEnd = text.find_first_of(L"\\/", serverEnd + 1);
    // The share must be named and followed by a separator: "\\srv\share\x" passes, while
    // "\\srv\share" with nothing after the share fails here.
    return shareEnd != String::npos && shareEnd > serverEnd + 1;
}

// Absolute, "." and ".." resolved, "\" only, no trailing separator, upper case.
String ComparableFolder(const String& path) {
    String full;
    try {
        full = TPath::DropTrailingSeparators(TPath::GetFullPath(path));
    } catch (const Exception&) {
        // Text that cannot be resolved returns empty, which CheckInstallFolder reports as
        // NotAbsolute.
        return {};
    }
    // Upper-cased in place so "c:\program files" and "C:\Program Files\" compare equal.
    CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    return full;
}

}  // namespace

std::vector<String> SystemFolders() {
    std::vector<String> folders;
    for (REFKNOWNFOLDERID id : {FOLDERID_Windows, FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_ProgramData,
                                FOLDERID_Profile, FOLDERID_Desktop, FOLDERID_Documents}) {
        folders.push_back(KnownFolderPath(id));
    }
    for (const wchar_t* name : {L"windir", L"SystemRoot", L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432",
                                L"ProgramData", L"ALLUSERSPROFILE", L"USERPROFILE"}) {
        folders.push_back(GetEnvironmentValue(name));
    }
    const String profile = GetEnvironmentValue(L"USERPROFILE");
    if (!profile.empty()) {
        folders.push_back(profile + L"\\Desktop");
        folders.push_back(profile + L"\\Documents");
    }
    // Unset variables and unknown shell folders give empty strings, which are dropped so they
    // cannot match anything.
    std::erase(folders, String());
    return folders;
}

FolderRefusal CheckInstallFolder(const String& text, const std::vector<String>& systemFolders) {
    if (!HasAbsolutePrefix(text)) return FolderRefusal::NotAbsolute;
    const String folder = ComparableFolder(text);
    if (folder.empty()) return FolderRefusal::NotAbsolute;
    if (TPath::IsRootPath(folder)) return FolderRefusal::Root;
    for (const String& system : systemFolders)
        if (ComparableFolder(system) == folder) return FolderRefusal::SystemFolder;
    return FolderRefusal::None;
}
