// The self-deleting batch: its lines, its encoding, where it is written, its
// command line, the refusals, and real runs by a program that removes its
// own files and folder.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "framework/classes.h"
#include "framework/streams.h"
#include "framework/testseam.h"
#include "support/codepage.h"
#include "support/selfdelete.h"
#include "tempfolder.h"

namespace {

std::vector<String> Lines(const TStrings& list)
{
    std::vector<String> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
}

void Fill(TStringList& list, std::initializer_list<String> lines)
{
    for (const String& line : lines) list.Add(line);
}

String System32()
{
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

String Ping()
{
    return L"\"" + System32() + L"\\ping.exe\" 127.0.0.1 -n 2 -w 500 > NUL";
}

bool SameText(const String& a, const String& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::string ReadFileBytes(const String& path)
{
    std::string bytes(static_cast<std::size_t>(TFile::GetSize(path)), '\0');
    TFileStream stream(path, fmOpenRead);
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
}

// The batch a command line starts: "<cmd>" /d /s /c ""<batch>"".
String BatchOf(const String& commandLine)
{
    const String marker = L" /d /s /c \"\"";
    auto at = commandLine.find(marker);
    if (at == String::npos || commandLine.size() < at + marker.size() + 2) return String();
    return commandLine.substr(at + marker.size(), commandLine.size() - at - marker.size() - 2);
}

class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const String& value) : name_(name)
    {
        wchar_t old[MAX_PATH * 2] = {};
        had_ = GetEnvironmentVariableW(name, old, MAX_PATH * 2) > 0;
        old_ = old;
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    String name_, old_;
    bool had_ = false;
};

int Entries(const String& folder)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    do {
        String name = entry.cFileName;
        if (name != L"." && name != L"..") ++count;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return count;
}

TEST(SelfDeleteLines, FilesThenTestsThenFoldersThenItselfAndItsFolder)
{
    TStringList files, folders, lines;
    Fill(files, {L"C:\\K (1)\\uninstall.exe", L"C:\\K (1)\\uninstall.dat"});
    Fill(folders, {L"C:\\Apps\\K & co", L"", L"D:\\Other\\x"});
    ASSERT_TRUE(BuildSelfDeleteLines(files, folders, L"C:\\T\\selfbat-1\\selfbat.bat", lines));
    // No command is found by a bare name: the only program started is the
    // system's ping, and folders go only when empty.
    EXPECT_EQ(Lines(lines), (std::vector<String>{
                                L"@echo off",
                                L"set /a tries=0",
                                L":wait",
                                Ping(),
                                L"del /f /q \"C:\\K (1)\\uninstall.exe\"",
                                L"del /f /q \"C:\\K (1)\\uninstall.dat\"",
                                L"set /a tries+=1",
                                L"if %tries% geq 60 goto folders",
                                L"if exist \"C:\\K (1)\\uninstall.exe\" goto wait",
                                L"if exist \"C:\\K (1)\\uninstall.dat\" goto wait",
                                L":folders",
                                L"cd \"C:\\Apps\"",
                                L"rmdir \"C:\\Apps\\K & co\"",
                                L"cd \"D:\\Other\"",
                                L"rmdir \"D:\\Other\\x\"",
                                L"del /f /q \"C:\\T\\selfbat-1\\selfbat.bat\" & rmdir \"C:\\T\\selfbat-1\"",
                            }));
}

TEST(SelfDeleteLines, NoFilesLeaveOneWaitBeforeTheFolders)
{
    TStringList files, folders, lines;
    Fill(folders, {L"C:\\Apps\\Kelvara"});
    ASSERT_TRUE(BuildSelfDeleteLines(files, folders, L"C:\\T\\b\\b.bat", lines));
    EXPECT_EQ(Lines(lines), (std::vector<String>{L"@echo off", L":wait", Ping(), L"cd \"C:\\Apps\"",
                                                 L"rmdir \"C:\\Apps\\Kelvara\"",
                                                 L"del /f /q \"C:\\T\\b\\b.bat\" & rmdir \"C:\\T\\b\""}));
}

// Each folder gives its cd and rmdir lines, or nothing when it is refused.
TEST(SelfDeleteLines, FolderForms)
{
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    String cwd = TPath::DropTrailingSeparators(current);
    struct Case {
        String folder;
        std::optional<std::pair<String, String>> lines;
    };
    const Case cases[] = {
        // Trailing separators would make the batch stand inside the folder.
        {L"D:\\Apps\\Kelvara\\", {{L"cd \"D:\\Apps\"", L"rmdir \"D:\\Apps\\Kelvara\""}}},
        {L"D:\\Apps\\Kelvara\\\\", {{L"cd \"D:\\Apps\"", L"rmdir \"D:\\Apps\\Kelvara\""}}},
        {L"D:\\Kelvara", {{L"cd \"D:\\\"", L"rmdir \"D:\\Kelvara\""}}},
        // '%' would be expanded by the command processor.
        {L"D:\\Apps%2\\Kelvara", {{L"cd \"D:\\Apps%%2\"", L"rmdir \"D:\\Apps%%2\\Kelvara\""}}},
        {L"\\\\srv\\share\\dir", {{L"cd \"\\\\srv\\share\"", L"rmdir \"\\\\srv\\share\\dir\""}}},
        // A relative name is made full: after the cd it would name another folder.
        {L"rel\\sub", {{L"cd \"" + cwd + L"\\rel\"", L"rmdir \"" + cwd + L"\\rel\\sub\""}}},
        // Roots are never removed, and bad names are refused.
        {L"C:\\", std::nullopt},
        {L"C:\\\\", std::nullopt},
        {L"\\\\srv\\share", std::nullopt},
        {L"\\\\srv\\share\\", std::nullopt},
        {L"D:\\a|b", std::nullopt},
        {L"D:\\a\r\ndel x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.folder));
        TStringList files, folders, lines;
        folders.Add(c.folder);
        bool built = BuildSelfDeleteLines(files, folders, L"C:\\T\\b\\b.bat", lines);
        ASSERT_EQ(built, c.lines.has_value());
        if (!built) {
            EXPECT_EQ(lines.Count(), 0);
            continue;
        }
        ASSERT_EQ(lines.Count(), 6);
        EXPECT_EQ(lines[3], c.lines->first);
        EXPECT_EQ(lines[4], c.lines->second);
    }
}

TEST(SelfDeleteLines, FileNamesAreQuotedOrRefused)
{
    TStringList files, folders, lines;
    files.Add(L"C:\\x\\50%off.txt");
    ASSERT_TRUE(BuildSelfDeleteLines(files, folders, L"C:\\p%1\\selfbat.bat", lines));
    EXPECT_EQ(lines[4], L"del /f /q \"C:\\x\\50%%off.txt\"");
    EXPECT_EQ(lines[7], L"if exist \"C:\\x\\50%%off.txt\" goto wait");
    EXPECT_EQ(lines[9], L"del /f /q \"C:\\p%%1\\selfbat.bat\" & rmdir \"C:\\p%%1\"");

    for (const wchar_t* bad : {L"C:\\a\" & del C:\\b", L"C:\\a\nrmdir C:\\", L"C:\\*.*"}) {
        TStringList badFiles;
        badFiles.Add(bad);
        EXPECT_FALSE(BuildSelfDeleteLines(badFiles, folders, L"C:\\T\\b\\b.bat", lines))
            << testing::PrintToString(String(bad));
    }
}

TEST(SelfDeleteBatch, TextIsInTheOemCodePage)
{
    wchar_t letter = NonAsciiLetterIn(CP_OEMCP);
    ASSERT_NE(letter, 0);
    TStringList lines;
    Fill(lines, {L"@echo off", String(L"del /f /q \"C:\\caf") + letter + L"\""});
    std::string bytes;
    ASSERT_TRUE(EncodeBatchText(lines, bytes));
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    wchar_t decoded[256] = {};
    int n = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), decoded, 256);
    EXPECT_EQ(String(decoded, n), lines.Text());

    wchar_t missing = CharMissingFrom(CP_OEMCP);
    ASSERT_NE(missing, 0);
    lines.Add(String(L"del \"") + missing + L"\"");
    EXPECT_FALSE(EncodeBatchText(lines, bytes));
}

// A path the OEM code page cannot hold (a Cyrillic profile on a Western
// Windows) is named by its short name; the part that does not exist yet, the
// batch's own folder, stays as it is. Without such a short name the batch
// is UTF-8 and switches the console to it before any path.
TEST(SelfDeleteBatch, PathsOutsideTheOemCodePage)
{
    const wchar_t missing = CharMissingFrom(CP_OEMCP);
    ASSERT_NE(missing, 0);
    const String profile = String(L"C:\\Users\\") + missing + L"x";
    const String folder = profile + L"\\AppData\\Local\\Kelvara";
    const String batch = profile + L"\\AppData\\Local\\Temp\\selfbat-1\\selfbat.bat";
    TStringList files, folders;
    Fill(files, {folder + L"\\uninstall.exe", folder + L"\\uninstall.dat"});
    Fill(folders, {folder});
    const String switchLine = L"\"" + System32() + L"\\chcp.com\" 65001 > NUL";

    struct Case {
        const char* name;
        std::map<String, String> shortNames;  // what the lookup knows
        bool utf8;
    };
    const Case cases[] = {
        {"short names", {{profile, L"C:\\Users\\X~1"}}, false},
        // Short-name creation is off on many volumes: the long name comes back.
        {"short names off", {{profile, profile}}, true},
        {"no short names", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lookup = [&c](const String& path) {
            auto found = c.shortNames.find(path);
            return found == c.shortNames.end() ? String() : found->second;
        };
        std::string bytes;
        ASSERT_TRUE(BuildSelfDeleteBatch(files, folders, batch, bytes, lookup));
        TStringList lines;
        if (c.utf8) {
            ASSERT_TRUE(BuildSelfDeleteLines(files, folders, batch, lines));
            lines.Insert(1, switchLine);
            std::string expected;
            ASSERT_TRUE(ConvertToCodePage(lines.Text(), CP_UTF8, expected));
            EXPECT_EQ(bytes, expected);
            // What comes before the switch is read in the OEM code page.
            const std::string head = bytes.substr(0, bytes.find(" 65001 > NUL\r\n"));
            EXPECT_TRUE(std::all_of(head.begin(), head.end(), [](char b) { return b > 0; })) << head;
            continue;
        }
        TStringList shortFiles, shortFolders;
        Fill(shortFiles, {L"C:\\Users\\X~1\\AppData\\Local\\Kelvara\\uninstall.exe",
                          L"C:\\Users\\X~1\\AppData\\Local\\Kelvara\\uninstall.dat"});
        Fill(shortFolders, {L"C:\\Users\\X~1\\AppData\\Local\\Kelvara"});
        ASSERT_TRUE(BuildSelfDeleteLines(shortFiles, shortFolders,
                                         L"C:\\Users\\X~1\\AppData\\Local\\Temp\\selfbat-1\\selfbat.bat", lines));
        std::string expected;
        ASSERT_TRUE(EncodeBatchText(lines, expected));
        EXPECT_EQ(bytes, expected);
    }
}

// The system's cmd.exe by full path, without AutoRun commands: a bare name
// would be looked up in the program's folder first.
TEST(SelfDeleteBatch, CommandLineNamesTheSystemsCommandProcessor)
{
    EXPECT_EQ(SystemFolder(), System32());
    EXPECT_EQ(SelfDeleteCommandLine(L"C:\\A & B (x)\\selfbat.bat"),
              L"\"" + System32() + L"\\cmd.exe\" /d /s /c \"\"C:\\A & B (x)\\selfbat.bat\"\"");
    EXPECT_EQ(BatchOf(SelfDeleteCommandLine(L"C:\\A & B (x)\\selfbat.bat")), L"C:\\A & B (x)\\selfbat.bat");
}

// A new folder of a random name for every batch: under the system's Temp
// folder with administrator rights, in the user's own otherwise; never
// beside the program.
TEST(SelfDeleteBatch, BatchFolderByRights)
{
    wchar_t windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    const String bases[] = {TPath::DropTrailingSeparators(TPath::GetTempPath()), String(windows) + L"\\Temp"};
    for (bool elevated : {false, true}) {
        SCOPED_TRACE(elevated ? "elevated" : "not elevated");
        const String first = NewSelfDeleteBatchPath(elevated);
        const String second = NewSelfDeleteBatchPath(elevated);
        EXPECT_EQ(TPath::GetFileName(first), L"selfbat.bat");
        const String folder = TPath::GetDirectoryName(first);
        EXPECT_EQ(TPath::GetFileName(folder).substr(0, 8), L"selfbat-") << testing::PrintToString(first);
        EXPECT_TRUE(SameText(TPath::GetDirectoryName(folder), bases[elevated])) << testing::PrintToString(first);
        EXPECT_NE(folder, TPath::GetDirectoryName(second));
        EXPECT_FALSE(DirectoryExists(folder));
    }
}

// With administrator rights only SYSTEM and Administrators may change the
// batch's folder and what it holds; nothing is inherited from the Temp
// folder, where users may add folders of their own. (Wine keeps no such
// descriptor on disk, so it is checked here as text the system parses.)
TEST(SelfDeleteBatch, ProtectedFolderDescriptor)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedBatchFolderSddl, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    ASSERT_EQ(dacl->AceCount, 2);
    const WELL_KNOWN_SID_TYPE allowed[] = {WinLocalSystemSid, WinBuiltinAdministratorsSid};
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
        EXPECT_TRUE(IsWellKnownSid(&ace->SidStart, allowed[i])) << i;
    }
    LocalFree(descriptor);
}

// True when the folder's descriptor allows access to no one but SYSTEM,
// Administrators and its owner (Wine turns Administrators into the owner).
bool OnlySystemAdministratorsAndOwner(const String& folder)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool only = dacl != nullptr;
    for (DWORD i = 0; only && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        only = GetAce(dacl, i, reinterpret_cast<void**>(&ace));
        if (!only || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        PSID sid = &ace->SidStart;
        only = IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
               EqualSid(sid, owner);
    }
    LocalFree(descriptor);
    return only;
}

// The folder and the batch are created new: an existing folder of that name
// (a user's, made ahead) is never written into.
TEST(SelfDeleteBatch, WritesOnlyIntoAFolderItCreated)
{
    TempFolder temp;
    for (bool protect : {false, true}) {
        SCOPED_TRACE(protect ? "protected" : "inherited");
        const String batch = temp / (protect ? L"p" : L"i") + L"\\selfbat.bat";
        WriteNewBatch(batch, "@echo off\r\n", protect);
        EXPECT_EQ(ReadFileBytes(batch), "@echo off\r\n");
        EXPECT_THROW(WriteNewBatch(batch, "planted\r\n", protect), EFCreateError);
        EXPECT_EQ(ReadFileBytes(batch), "@echo off\r\n");
        if (protect) {
            EXPECT_TRUE(OnlySystemAdministratorsAndOwner(TPath::GetDirectoryName(batch)));
        }
    }
    // A folder made ahead, with or without a batch in it, stays as it was.
    TDirectory::CreateDirectory(temp / L"ahead");
    EXPECT_THROW(WriteNewBatch(temp / L"ahead\\selfbat.bat", "x\r\n", true), EFCreateError);
    EXPECT_EQ(Entries(temp / L"ahead"), 0);
    TFile::WriteAllBytes(temp / L"ahead\\selfbat.bat", "mine", 4);
    EXPECT_THROW(WriteNewBatch(temp / L"ahead\\selfbat.bat", "x\r\n", true), EFCreateError);
    EXPECT_EQ(ReadFileBytes(temp / L"ahead\\selfbat.bat"), "mine");
    // A base folder that is gone: nothing is created.
    EXPECT_THROW(WriteNewBatch(temp / L"gone\\b\\selfbat.bat", "x\r\n", false), EFCreateError);
    EXPECT_FALSE(DirectoryExists(temp / L"gone"));
}

// No start may succeed here: it would end this test program.
TEST(SelfDeleteBatch, ReturnCodesAndWhatIsLeftOnDisk)
{
    struct Start {
        int calls = 0;
        String commandLine;
        bool applicationNamed = true, inherits = true;
        String directory;
        DWORD flags = 1, startFlags = 0, show = 0, size = 0;
    } start;
    testseam::ScopedCreateProcess fake([&](LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                                           LPSECURITY_ATTRIBUTES, BOOL inherit, DWORD flags, LPVOID, LPCWSTR directory,
                                           LPSTARTUPINFOW startup, LPPROCESS_INFORMATION) {
        ++start.calls;
        start.commandLine = commandLine;
        start.applicationNamed = application != nullptr;
        start.inherits = inherit;
        start.directory = directory ? directory : L"";
        start.flags = flags;
        start.startFlags = startup->dwFlags;
        start.show = startup->wShowWindow;
        start.size = startup->cb;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    });

    // Without administrator rights the batch goes under the user's temporary
    // folder: here one of this test's own.
    TempFolder temp;
    ScopedVariable tmp(L"TMP", temp.Path());
    ScopedVariable tempVariable(L"TEMP", temp.Path());
    testseam::ScopedElevation user(false);

    // Refused lines: 0, nothing written or started.
    TStringList files, folders;
    files.Add(L"C:\\x\\uninstall.exe");
    folders.Add(L"C:\\");
    EXPECT_EQ(RunSelfDeleteBatch(files, folders), 0);
    EXPECT_EQ(SelfDeleteFile(L"C:\\a|b"), 0);
    TStringList badFiles;
    badFiles.Add(L"C:\\x\\*");
    EXPECT_EQ(SelfDeleteFiles(badFiles), 0);
    // A name no code page can write (half a surrogate pair): 0, nothing
    // written or started.
    EXPECT_EQ(SelfDeleteFile(String(L"C:\\x\\a") + L'\xD800' + L".exe"), 0);
    EXPECT_EQ(Entries(temp.Path()), 0);
    EXPECT_EQ(start.calls, 0);

    // A start that fails: -1, and the written batch stays.
    wchar_t letter = NonAsciiLetterIn(CP_OEMCP);
    ASSERT_NE(letter, 0);
    TStringList named, none;
    named.Add(String(L"C:\\caf") + letter + L"\\uninstall.exe");
    EXPECT_EQ(RunSelfDeleteBatch(named, none), -1);
    ASSERT_EQ(start.calls, 1);
    const String batch = BatchOf(start.commandLine);
    EXPECT_EQ(start.commandLine, SelfDeleteCommandLine(batch));
    EXPECT_TRUE(SameText(TPath::GetDirectoryName(TPath::GetDirectoryName(batch)), temp.Path()))
        << testing::PrintToString(batch);
    EXPECT_FALSE(start.applicationNamed);
    EXPECT_FALSE(start.inherits);
    // Not the caller's current folder, which is often the one that goes.
    EXPECT_EQ(start.directory, System32());
    EXPECT_EQ(start.flags, 0u);
    EXPECT_EQ(start.startFlags, static_cast<DWORD>(STARTF_USESHOWWINDOW));
    EXPECT_EQ(start.show, static_cast<DWORD>(SW_HIDE));
    EXPECT_EQ(start.size, sizeof(STARTUPINFOW));

    ASSERT_TRUE(FileExists(batch));
    TStringList lines;
    ASSERT_TRUE(BuildSelfDeleteLines(named, none, batch, lines));
    std::string expected;
    ASSERT_TRUE(EncodeBatchText(lines, expected));
    EXPECT_EQ(ReadFileBytes(batch), expected);

    // With administrator rights: a new folder under the system's Temp.
    testseam::ScopedElevation administrator(true);
    EXPECT_EQ(RunSelfDeleteBatch(named, none), -1);
    ASSERT_EQ(start.calls, 2);
    const String systemBatch = BatchOf(start.commandLine);
    wchar_t windows[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_TRUE(SameText(TPath::GetDirectoryName(TPath::GetDirectoryName(systemBatch)), String(windows) + L"\\Temp"))
        << testing::PrintToString(systemBatch);
    ASSERT_TRUE(FileExists(systemBatch));
    TFile::Delete(systemBatch);
    RemoveDirectoryW(TPath::GetDirectoryName(systemBatch).c_str());
}

// --- real runs -----------------------------------------------------------------

struct HelperRun {
    DWORD exitCode = 99;
    String batch;  // the batch it started
};

// Starts the helper as <folder>\uninstall.exe in the current folder
// workFolder, asking it to remove argument (none when empty).
HelperRun RunHelper(const String& folder, const String& argument, const String& workFolder)
{
    HelperRun run;
    String exe = folder + L"\\uninstall.exe";
    String helper = GetModuleFolder() + L"\\selfdelete_helper.exe";
    EXPECT_TRUE(CopyFileW(helper.c_str(), exe.c_str(), FALSE));
    TFile::WriteAllBytes(folder + L"\\uninstall.dat", "log", 3);
    wchar_t reportName[MAX_PATH] = {};
    GetTempFileNameW(TPath::GetTempPath().c_str(), L"sdr", 0, reportName);
    const String report = reportName;
    // A trailing backslash must be doubled before the closing quote.
    String arg = argument;
    if (!arg.empty() && arg.back() == L'\\') arg += L'\\';
    String commandLine = L"\"" + exe + L"\" \"" + report + L"\"" + (arg.empty() ? L"" : L" \"" + arg + L"\"");
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, workFolder.c_str(),
                        &startup, &process)) {
        ADD_FAILURE() << "helper not started: " << GetLastError();
        return run;
    }
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string started = ReadFileBytes(report);
    TFile::Delete(report);
    if (FileExists(report + L".again")) {
        std::fprintf(stderr, "Wine lost the batch's start before it ran (error 1359); started it once more\n");
        TFile::Delete(report + L".again");
    }
    run.batch = BatchOf(String(reinterpret_cast<const wchar_t*>(started.data()), started.size() / sizeof(wchar_t)));
    EXPECT_FALSE(run.batch.empty()) << "no batch started";
    return run;
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 60000)
{
    ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        Sleep(200);
    }
    return true;
}

bool RunningUnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The batch deletes itself, then its folder. Wine's command processor keeps
// the running batch file open until it ends, so there the folder is left
// empty, and removed here.
void ExpectBatchAndItsFolderGone(const String& batch)
{
    const String folder = TPath::GetDirectoryName(batch);
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(batch); })) << "batch still there";
    if (RunningUnderWine()) {
        EXPECT_TRUE(WaitUntil([&] { return Entries(folder) <= 0; })) << "the batch's folder is not empty";
        RemoveDirectoryW(folder.c_str());
    } else {
        EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(folder); })) << "the batch's folder is still there";
    }
}

TEST(SelfDeleteBatchRun, ProgramRemovesItsFilesTheEmptyFolderAndTheBatch)
{
    TempFolder temp;
    wchar_t letter = NonAsciiLetterIn(CP_OEMCP);
    ASSERT_NE(letter, 0);
    // Space with '&', '(' and ')' broke the plain "cmd /c" start; the letter
    // broke the batch when it was written in the ANSI code page.
    String program = temp / (String(L"run (1) & ") + letter);
    String folder = temp / (String(L"Kel & vara (x) ") + letter);
    TDirectory::CreateDirectory(program);
    TDirectory::CreateDirectory(folder);

    // The folder given with a trailing separator, and the batch starting
    // inside it: it has to step out before it can remove it.
    HelperRun run = RunHelper(program, folder + L"\\", folder);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(SameText(TPath::GetDirectoryName(run.batch), program)) << "the batch lies beside the program";
    ExpectBatchAndItsFolderGone(run.batch);
    EXPECT_FALSE(FileExists(program + L"\\uninstall.exe"));
    EXPECT_FALSE(FileExists(program + L"\\uninstall.dat"));
    EXPECT_FALSE(DirectoryExists(folder));
    EXPECT_TRUE(DirectoryExists(program));
}

// A folder is removed only when it is empty: one that holds anything (a
// folder put in place after the uninstaller looked at it) keeps it all.
TEST(SelfDeleteBatchRun, AFolderThatHoldsSomethingKeepsIt)
{
    TempFolder temp;
    String program = temp / L"run";
    String folder = temp / L"Kelvara";
    TDirectory::CreateDirectory(program);
    TDirectory::CreateDirectory(folder + L"\\sub");
    TFile::WriteAllBytes(folder + L"\\notes.txt", "n", 1);
    TFile::WriteAllBytes(folder + L"\\sub\\data.txt", "x", 1);

    HelperRun run = RunHelper(program, folder, program);
    EXPECT_EQ(run.exitCode, 0u);
    ExpectBatchAndItsFolderGone(run.batch);
    EXPECT_FALSE(FileExists(program + L"\\uninstall.exe"));
    EXPECT_TRUE(FileExists(folder + L"\\notes.txt"));
    EXPECT_TRUE(FileExists(folder + L"\\sub\\data.txt"));
}

TEST(SelfDeleteBatchRun, PercentNamesTheRightFolder)
{
    TempFolder temp;
    wchar_t letter = NonAsciiLetterIn(CP_OEMCP);
    ASSERT_NE(letter, 0);
    String program = temp / L"run";
    TDirectory::CreateDirectory(program);
    // Unescaped, "%2" reads as the batch's empty second argument, so the
    // batch would remove the neighbour "Apps" instead.
    String target = temp / (String(L"Apps%2 ") + letter + L"\\Kelvara");
    String neighbour = temp / (String(L"Apps ") + letter + L"\\Kelvara");
    TDirectory::CreateDirectory(target);
    TDirectory::CreateDirectory(neighbour);

    HelperRun run = RunHelper(program, target, program);
    EXPECT_EQ(run.exitCode, 0u);
    ExpectBatchAndItsFolderGone(run.batch);
    EXPECT_FALSE(DirectoryExists(target));
    EXPECT_TRUE(DirectoryExists(neighbour));
}

// A file held open for good: the batch stops waiting for it after its
// rounds (two here instead of sixty), removes the folders and itself.
TEST(SelfDeleteBatchRun, GivesUpOnAFileThatNeverGoes)
{
    TempFolder temp;
    String locked = temp / L"locked.txt";
    String folder = temp / L"Kelvara";
    String batch = temp / L"batch\\selfbat.bat";
    TDirectory::CreateDirectory(folder);
    TFile::WriteAllBytes(locked, "x", 1);
    HANDLE hold = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);

    TStringList files, folders, lines;
    files.Add(locked);
    folders.Add(folder);
    ASSERT_TRUE(BuildSelfDeleteLines(files, folders, batch, lines));
    int rounds = -1;
    for (int i = 0; i < lines.Count(); ++i) {
        String tries = L" geq " + std::to_wstring(kSelfDeleteTries) + L" ";
        auto at = lines[i].find(tries);
        if (at == String::npos) continue;
        lines.Put(i, lines[i].substr(0, at) + L" geq 2 " + lines[i].substr(at + tries.size()));
        rounds = i;
    }
    ASSERT_GT(rounds, 0);
    std::string bytes;
    ASSERT_TRUE(EncodeBatchText(lines, bytes));
    WriteNewBatch(batch, bytes, false);

    String commandLine = SelfDeleteCommandLine(batch);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, temp.Path().c_str(),
                               &startup, &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0) << "the batch kept waiting";
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(hold);
    EXPECT_TRUE(FileExists(locked));
    EXPECT_FALSE(DirectoryExists(folder));
    ExpectBatchAndItsFolderGone(batch);
}

// As the uninstaller uses it: the program inside the folder that goes, and
// its current folder. The batch lies elsewhere, so the folder goes whole.
TEST(SelfDeleteBatchRun, ProgramRemovesTheFolderItStandsIn)
{
    TempFolder temp;
    wchar_t letter = NonAsciiLetterIn(CP_OEMCP);
    ASSERT_NE(letter, 0);
    String folder = temp / (String(L"Kel vara (3) ") + letter);
    TDirectory::CreateDirectory(folder);

    HelperRun run = RunHelper(folder, folder, folder);
    EXPECT_EQ(run.exitCode, 0u);
    ExpectBatchAndItsFolderGone(run.batch);
    EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(folder); })) << "folder still there";
}

// A profile named outside the OEM code page (a Cyrillic user name on a
// Western Windows), and the uninstaller of a current-user install in it:
// the batch, in that profile's temporary folder, removes the uninstaller,
// its log and its folder.
TEST(SelfDeleteBatchRun, AProfileNamedOutsideTheOemCodePage)
{
    TempFolder temp;
    const wchar_t missing = CharMissingFrom(CP_OEMCP);
    ASSERT_NE(missing, 0);
    const String profile = temp / (String(L"User ") + missing + missing);
    const String folder = profile + L"\\AppData\\Local\\Kelvara";
    const String tmp = profile + L"\\AppData\\Local\\Temp";
    TDirectory::CreateDirectory(folder);
    TDirectory::CreateDirectory(tmp);
    ScopedVariable tmpVariable(L"TMP", tmp);
    ScopedVariable tempVariable(L"TEMP", tmp);
    ScopedVariable asUser(L"SELFDELETE_HELPER_AS_USER", L"1");

    HelperRun run = RunHelper(folder, folder, folder);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(SameText(TPath::GetDirectoryName(TPath::GetDirectoryName(run.batch)), tmp))
        << testing::PrintToString(run.batch);
    ExpectBatchAndItsFolderGone(run.batch);
    EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(folder); })) << "folder still there";
}

// The user's AutoRun command of the command processor, for the test.
class ScopedAutoRun {
public:
    explicit ScopedAutoRun(const String& command)
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
        RegSetValueExW(key_, L"AutoRun", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }
    ~ScopedAutoRun()
    {
        RegDeleteValueW(key_, L"AutoRun");
        RegCloseKey(key_);
    }
    ScopedAutoRun(const ScopedAutoRun&) = delete;
    ScopedAutoRun& operator=(const ScopedAutoRun&) = delete;

private:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Command Processor";
    HKEY key_ = nullptr;
};

// Programs a user put beside the uninstaller, and in the batch's current
// folder, are never what the batch runs: the command processor and ping
// are the system's, and the user's AutoRun command does not run either
// (Wine's command processor has none, so there only Windows would show it).
TEST(SelfDeleteBatchRun, OnlyTheSystemsProgramsRun)
{
    TempFolder temp;
    String folder = temp / L"Kelvara";
    TDirectory::CreateDirectory(folder);
    String marker = GetModuleFolder() + L"\\selfdelete_marker.exe";
    for (const wchar_t* name : {L"cmd.exe", L"ping.exe"})
        ASSERT_TRUE(CopyFileW(marker.c_str(), (folder + L"\\" + name).c_str(), FALSE));
    const char batch[] = "@echo ran> \"%~f0.ran\"\r\n";
    TFile::WriteAllBytes(folder + L"\\ping.bat", batch, sizeof batch - 1);
    ScopedAutoRun autoRun(L"echo ran> \"" + folder + L"\\AutoRun.ran\"");

    HelperRun run = RunHelper(folder, L"", folder);
    EXPECT_EQ(run.exitCode, 0u);
    ExpectBatchAndItsFolderGone(run.batch);
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(folder + L"\\uninstall.exe"); })) << "the uninstaller stayed";
    EXPECT_FALSE(FileExists(folder + L"\\uninstall.dat"));
    for (const wchar_t* name : {L"cmd.exe", L"ping.exe", L"ping.bat", L"AutoRun"})
        EXPECT_FALSE(FileExists(folder + L"\\" + name + L".ran")) << testing::PrintToString(String(name)) << " ran";
}

} // namespace
