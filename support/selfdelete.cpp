#include "support/selfdelete.h"

#include <windows.h>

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

bool StartHidden(const String& commandLine)
{
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!RunCreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace

String SelfDeleteBatchPath()
{
    return FileBesideProgram(L"selfbat.bat");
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
    lines.Add(L"ping 127.0.0.1 -n 2 -w 500 > NUL");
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
        lines.Add(L"rmdir /s /q " + Quoted(full));
    }
    lines.Add(L"del /f /q " + Quoted(batchPath));
    return true;
}

bool EncodeBatchText(const TStrings& lines, std::string& bytes)
{
    // The command processor reads batch files in the OEM code page.
    return ConvertToCodePage(lines.Text(), GetOEMCP(), bytes);
}

String SelfDeleteCommandLine(const String& batchPath)
{
    return L"cmd.exe /s /c \"\"" + batchPath + L"\"\"";
}

int RunSelfDeleteBatch(const TStrings& files, const TStrings& folders)
{
    String batchPath = SelfDeleteBatchPath();
    TStringList lines;
    if (!BuildSelfDeleteLines(files, folders, batchPath, lines)) return 0;
    std::string bytes;
    if (!EncodeBatchText(lines, bytes)) return -1;
    {
        TFileStream batch(batchPath, fmCreate);
        batch.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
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
