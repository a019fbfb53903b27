#include "support/selfdelete.h"

#include <windows.h>
#include <objbase.h>
#include <sddl.h>

#include <vector>

#include "framework/ioutils.h"
#include "framework/process.h"
#include "framework/shellexec.h"
#include "framework/streams.h"
#include "support/codepage.h"

namespace {

// The path in double quotes; '%' doubled so the command processor does not
// expand it inside a batch file.
String Quoted(const String& path)
{
    String text = L"\"";
    for (wchar_t c : path) {
        if (c == L'%') text += L'%';
        text += c;
    }
    return text + L"\"";
}

// Folder to remove as a full path without trailing separators, and the
// folder above it; false for a path that must not be removed this way.
bool ResolveFolder(const String& folder, String& full, String& parent)
{
    try {
        full = TPath::DropTrailingSeparators(TPath::GetFullPath(folder));
        if (TPath::IsRootPath(full)) return false;
        parent = TPath::GetDirectoryName(full);
        return !parent.empty();
    } catch (const Exception&) {
        return false;
    }
}

// Started in the system folder: the caller's current folder is often the
// one the batch removes, and a process standing in it (the batch's console
// host, for one) would keep it from going.
bool StartHidden(const String& commandLine)
{
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    const String folder = SystemFolder();
    if (!RunCreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                           &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool OemHolds(const String& text)
{
    std::string bytes;
    return ConvertToCodePage(text, GetOEMCP(), bytes);
}

// The path with each part the OEM code page cannot hold replaced by its
// short name, where it has one; a part that does not exist yet (the batch's
// own folder) is kept as it is.
String OemForm(const String& path, const ShortPathLookup& shortName)
{
    if (OemHolds(path)) return path;
    const String parent = TPath::GetDirectoryName(path);
    const String name = TPath::GetFileName(path);
    const bool hasParent = !parent.empty() && parent.size() < path.size();
    if (hasParent && OemHolds(name)) return TPath::Combine(OemForm(parent, shortName), name);
    String found = shortName(path);
    if (!found.empty()) return found;
    return hasParent ? TPath::Combine(OemForm(parent, shortName), name) : path;
}

void OemForms(const TStrings& paths, const ShortPathLookup& shortName, TStrings& forms)
{
    for (int i = 0; i < paths.Count(); ++i) forms.Add(paths[i].empty() ? paths[i] : OemForm(paths[i], shortName));
}

String RandomName()
{
    GUID guid{};
    wchar_t text[40] = {};
    if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 40) == 0)
        throw EFCreateError(L"Cannot choose a name for the self-deleting batch");
    String name = text;
    return name.substr(1, name.size() - 2);  // without the braces
}

[[noreturn]] void CannotCreate(const String& what, const String& path, DWORD error)
{
    throw EFCreateError(L"Cannot create " + what + L" \"" + path + L"\". Error " + std::to_wstring(error));
}

} // namespace

String SystemFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    return TPath::DropTrailingSeparators(String(buffer, n <= MAX_PATH ? n : 0));
}

String NewSelfDeleteBatchPath(bool elevated)
{
    String base;
    if (elevated) {
        // The shared Windows folder, not a terminal-server user's own copy.
        wchar_t buffer[MAX_PATH + 1] = {};
        UINT n = GetSystemWindowsDirectoryW(buffer, MAX_PATH + 1);
        if (n > 0 && n <= MAX_PATH) base = TPath::Combine(String(buffer, n), L"Temp");
    } else {
        base = TPath::DropTrailingSeparators(TPath::GetTempPath());
    }
    // An empty base would make the folder relative to the current folder.
    if (TPath::GetPathRoot(base).empty()) throw EFCreateError(L"No folder for the self-deleting batch");
    return TPath::Combine(TPath::Combine(base, L"selfbat-" + RandomName()), L"selfbat.bat");
}

bool BuildSelfDeleteLines(const TStrings& files, const TStrings& folders, const String& batchPath,
                          TStrings& lines)
{
    lines.Clear();
    for (int i = 0; i < files.Count(); ++i)
        if (!TPath::HasValidPathChars(files[i])) return false;
    if (!TPath::HasValidPathChars(batchPath)) return false;

    const bool waits = files.Count() > 0;
    lines.Add(L"@echo off");
    if (waits) lines.Add(L"set /a tries=0");
    lines.Add(L":wait");
    // The system's ping by full path: a bare name would be looked up in the
    // current folder first.
    lines.Add(Quoted(SystemFolder() + L"\\ping.exe") + L" 127.0.0.1 -n 2 -w 500 > NUL");
    for (int i = 0; i < files.Count(); ++i) lines.Add(L"del /f /q " + Quoted(files[i]));
    if (waits) {
        // A file that can never be deleted (held open, protected) ends the
        // waiting after about a minute; the rest of the batch still runs.
        lines.Add(L"set /a tries+=1");
        lines.Add(L"if %tries% geq " + std::to_wstring(kSelfDeleteTries) + L" goto folders");
    }
    for (int i = 0; i < files.Count(); ++i) lines.Add(L"if exist " + Quoted(files[i]) + L" goto wait");
    if (waits) lines.Add(L":folders");
    for (int i = 0; i < folders.Count(); ++i) {
        if (folders[i].empty()) continue;
        // Leave the folder before removing it, and name it by its full path:
        // after the cd a relative name would point somewhere else.
        String full, parent;
        if (!ResolveFolder(folders[i], full, parent)) {
            lines.Clear();
            return false;
        }
        lines.Add(L"cd " + Quoted(parent));
        // Only an empty folder goes: one swapped in since the caller looked
        // at it keeps what it holds.
        lines.Add(L"rmdir " + Quoted(full));
    }
    // One line, read whole before it runs: once the batch is gone no later
    // line could be read.
    lines.Add(L"del /f /q " + Quoted(batchPath) + L" & rmdir " + Quoted(TPath::GetDirectoryName(batchPath)));
    return true;
}

bool EncodeBatchText(const TStrings& lines, std::string& bytes)
{
    // The command processor reads batch files in the OEM code page.
    return ConvertToCodePage(lines.Text(), GetOEMCP(), bytes);
}

String ShortPathName(const String& path)
{
    DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return String();
    std::vector<wchar_t> buffer(size);
    DWORD n = GetShortPathNameW(path.c_str(), buffer.data(), size);
    return n > 0 && n < size ? String(buffer.data(), n) : String();
}

bool BuildSelfDeleteBatch(const TStrings& files, const TStrings& folders, const String& batchPath, std::string& bytes,
                          const ShortPathLookup& shortName)
{
    TStringList lines;
    if (!BuildSelfDeleteLines(files, folders, batchPath, lines)) return false;
    if (EncodeBatchText(lines, bytes)) return true;
    TStringList shortFiles, shortFolders, shortLines;
    OemForms(files, shortName, shortFiles);
    OemForms(folders, shortName, shortFolders);
    if (BuildSelfDeleteLines(shortFiles, shortFolders, OemForm(batchPath, shortName), shortLines) &&
        EncodeBatchText(shortLines, bytes))
        return true;
    // No short names (their creation is off on many volumes): the long names
    // in UTF-8, which the console reads once it is switched to it. The lines
    // up to the switch are plain ASCII.
    lines.Insert(1, Quoted(SystemFolder() + L"\\chcp.com") + L" 65001 > NUL");
    return ConvertToCodePage(lines.Text(), CP_UTF8, bytes);
}

void WriteNewBatch(const String& batchPath, const std::string& bytes, bool protect)
{
    const String folder = TPath::GetDirectoryName(batchPath);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (protect && !ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedBatchFolderSddl, SDDL_REVISION_1,
                                                                         &descriptor, nullptr))
        CannotCreate(L"directory", folder, GetLastError());
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    BOOL created = CreateDirectoryW(folder.c_str(), protect ? &attributes : nullptr);
    DWORD error = GetLastError();
    LocalFree(descriptor);
    if (!created) CannotCreate(L"directory", folder, error);

    HANDLE file = CreateFileW(batchPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        RemoveDirectoryW(folder.c_str());
        CannotCreate(L"file", batchPath, error);
    }
    bool written = WriteWhole(file, bytes.data(), bytes.size());
    error = GetLastError();
    CloseHandle(file);
    if (!written) {
        DeleteFileW(batchPath.c_str());
        RemoveDirectoryW(folder.c_str());
        CannotCreate(L"file", batchPath, error);
    }
}

String SelfDeleteCommandLine(const String& batchPath)
{
    return L"\"" + SystemFolder() + L"\\cmd.exe\" /d /s /c \"\"" + batchPath + L"\"\"";
}

int RunSelfDeleteBatch(const TStrings& files, const TStrings& folders)
{
    const bool elevated = ProcessIsElevated();
    String batchPath = NewSelfDeleteBatchPath(elevated);
    std::string bytes;
    if (!BuildSelfDeleteBatch(files, folders, batchPath, bytes)) return 0;
    WriteNewBatch(batchPath, bytes, elevated);
    if (!StartHidden(SelfDeleteCommandLine(batchPath))) return -1;
    ExitProcess(0);
}

int SelfDeleteFile(const String& file)
{
    TStringList files;
    files.Add(file);
    TStringList folders;
    return RunSelfDeleteBatch(files, folders);
}

int SelfDeleteFiles(const TStrings& files)
{
    TStringList folders;
    return RunSelfDeleteBatch(files, folders);
}
