#include "uninstaller/exitfolder.h"

#include <windows.h>
#include <shlobj.h>

#include <cwctype>
#include <vector>

#include "framework/ioutils.h"
#include "framework/knownfolder.h"
#include "support/textcompare.h"
#include "uninstaller/installlog.h"
#include "uninstaller/recordguard.h"

namespace {

// Files the product itself leaves in its folder besides the recorded ones.
const wchar_t* const kProductFiles[] = {L"kelvara.dat", L"uninstall.dat", L"uninstall.exe", L"default.cer"};

// Record kinds whose value names a file that may lie in the folder.
const wchar_t* const kFileKinds[] = {L"RESOURCE", L"RESOURCEINI", L"TEXTFILE", L"DATFILE", L"FILE"};

bool IsAbsolute(const String& folder)
{
    bool drive = folder.size() >= 3 && iswalpha(folder[0]) && folder[1] == L':' && TPath::IsPathSeparator(folder[2]);
    return drive || IsSharePath(folder);
}

bool IsSystemFolder(const String& folder)
{
    static const KNOWNFOLDERID* const kSystemFolders[] = {
        &FOLDERID_Windows,      &FOLDERID_System,        &FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
        &FOLDERID_ProgramData,  &FOLDERID_Profile,       &FOLDERID_Desktop,      &FOLDERID_PublicDesktop,
        &FOLDERID_Documents,    &FOLDERID_PublicDocuments};
    for (const KNOWNFOLDERID* id : kSystemFolders) {
        String path = KnownFolderPath(*id);
        if (!path.empty() && SameFolder(folder, path)) return true;
    }
    return false;
}

std::vector<String> ProductFileNames(const TInstallLog& log, const String& folder)
{
    std::vector<String> names(std::begin(kProductFiles), std::end(kProductFiles));
    for (int i = 0; i < log.Count(); ++i) {
        for (const wchar_t* kind : kFileKinds) {
            String full;
            if (SameLocaleText(log.NameAt(i), kind) && FileInFolder(log.ValueAt(i), folder, folder, full))
                names.push_back(TPath::GetFileName(full));
        }
    }
    return names;
}

// True when every entry is a plain file of one of the names; found gets
// the entries' names.
bool HoldsOnly(const String& folder, const std::vector<String>& names, std::vector<String>& found)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool only = true;
    do {
        String name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const bool known = AnyIgnoringCase(name, names);
        bool plainFile = !(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        only = known && plainFile;
        found.push_back(name);
    } while (only && FindNextFileW(find, &entry));
    FindClose(find);
    return only;
}

}  // namespace

String FolderToRemoveAtExit(const TInstallLog& log, const String& programFolder, TStrings& files)
{
    String folder = log.ValueOf(L"INSTALLDIRECTORY");
    if (folder.empty() || !TPath::HasValidPathChars(folder) || !IsAbsolute(folder)) return String();
    if (TPath::IsRootPath(folder) || !SameFolder(folder, programFolder) || IsSystemFolder(folder)) return String();
    std::vector<String> found;
    if (!HoldsOnly(folder, ProductFileNames(log, folder), found)) return String();
    const String full = TPath::DropTrailingSeparators(folder);
    for (const String& name : found) {
        const String path = full + L"\\" + name;
        bool listed = false;
        for (int i = 0; i < files.Count(); ++i) listed = listed || SameNameIgnoringCase(files[i], path);
        if (!listed) files.Add(path);
    }
    return folder;
}
