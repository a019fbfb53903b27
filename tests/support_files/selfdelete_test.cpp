// The self-deleting batch: its lines, its encoding, its command line, the
// refusals, and a real run by a program that removes its own folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "framework/classes.h"
#include "framework/streams.h"
#include "framework/testseam.h"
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

TEST(SelfDeleteLines, FilesThenTestsThenFoldersThenItself)
{
    TStringList files, folders, lines;
    Fill(files, {L"C:\\K (1)\\uninstall.exe", L"C:\\K (1)\\uninstall.dat"});
    Fill(folders, {L"C:\\Apps\\K & co", L"", L"D:\\Other\\x"});
    ASSERT_TRUE(BuildSelfDeleteLines(files, folders, L"C:\\K (1)\\selfbat.bat", lines));
    EXPECT_EQ(Lines(lines), (std::vector<String>{
                                L"@echo off",
                                L"set /a tries=0",
                                L":wait",
                                L"ping 127.0.0.1 -n 2 -w 500 > NUL",
                                L"del /f /q \"C:\\K (1)\\uninstall.exe\"",
                                L"del /f /q \"C:\\K (1)\\uninstall.dat\"",
                                L"set /a tries+=1",
                                L"if %tries% geq 60 goto folders",
                                L"if exist \"C:\\K (1)\\uninstall.exe\" goto wait",
                                L"if exist \"C:\\K (1)\\uninstall.dat\" goto wait",
                                L":folders",
                                L"cd \"C:\\Apps\"",
                                L"rmdir /s /q \"C:\\Apps\\K & co\"",
                                L"cd \"D:\\Other\"",
                                L"rmdir /s /q \"D:\\Other\\x\"",
                                L"del /f /q \"C:\\K (1)\\selfbat.bat\"",
                            }));
}

TEST(SelfDeleteLines, NoFilesLeaveOneWaitBeforeTheFolders)
{
    TStringList files, folders, lines;
    Fill(folders, {L"C:\\Apps\\Kelvara"});
    ASSERT_TRUE(BuildSelfDeleteLines(files, folders, L"C:\\b.bat", lines));
    EXPECT_EQ(Lines(lines), (std::vector<String>{L"@echo off", L":wait", L"ping 127.0.0.1 -n 2 -w 500 > NUL",
                                                 L"cd \"C:\\Apps\"", L"rmdir /s /q \"C:\\Apps\\Kelvara\"",
                                                 L"del /f /q \"C:\\b.bat\""}));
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
        {L"D:\\Apps\\Kelvara\\", {{L"cd \"D:\\Apps\"", L"rmdir /s /q \"D:\\Apps\\Kelvara\""}}},
        {L"D:\\Apps\\Kelvara\\\\", {{L"cd \"D:\\Apps\"", L"rmdir /s /q \"D:\\Apps\\Kelvara\""}}},
        {L"D:\\Kelvara", {{L"cd \"D:\\\"", L"rmdir /s /q \"D:\\Kelvara\""}}},
        // '%' would be expanded by the command processor.
        {L"D:\\Apps%2\\Kelvara", {{L"cd \"D:\\Apps%%2\"", L"rmdir /s /q \"D:\\Apps%%2\\Kelvara\""}}},
        {L"\\\\srv\\share\\dir", {{L"cd \"\\\\srv\\share\"", L"rmdir /s /q \"\\\\srv\\share\\dir\""}}},
        // A relative name is made full: after the cd it would name another folder.
        {L"rel\\sub", {{L"cd \"" + cwd + L"\\rel\"", L"rmdir /s /q \"" + cwd + L"\\rel\\sub\""}}},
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
        bool built = BuildSelfDeleteLines(files, folders, L"C:\\b.bat", lines);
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
    EXPECT_EQ(lines[9], L"del /f /q \"C:\\p%%1\\selfbat.bat\"");

    for (const wchar_t* bad : {L"C:\\a\" & del C:\\b", L"C:\\a\nrmdir C:\\", L"C:\\*.*"}) {
        TStringList badFiles;
        badFiles.Add(bad);
        EXPECT_FALSE(BuildSelfDeleteLines(badFiles, folders, L"C:\\b.bat", lines)) << testing::PrintToString(String(bad));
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

TEST(SelfDeleteBatch, CommandLineQuotesTheWholeBatchPath)
{
    EXPECT_EQ(SelfDeleteCommandLine(L"C:\\A & B (x)\\selfbat.bat"), L"cmd.exe /s /c \"\"C:\\A & B (x)\\selfbat.bat\"\"");
    EXPECT_EQ(SelfDeleteBatchPath(), GetModuleFolder() + L"\\selfbat.bat");
}

// The batch path beside this test program is shared by these cases, so
// they run in one test, one after the other. No start may succeed here: it
// would end this test program.
TEST(SelfDeleteBatch, ReturnCodesAndWhatIsLeftOnDisk)
{
    String batch = SelfDeleteBatchPath();
    if (FileExists(batch)) TFile::Delete(batch);
    struct Start {
        int calls = 0;
        String commandLine;
        bool applicationNamed = true, inherits = true, ownDirectory = true;
        DWORD flags = 1, startFlags = 0, show = 0, size = 0;
    } start;
    testseam::ScopedCreateProcess fake([&](LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                                           LPSECURITY_ATTRIBUTES, BOOL inherit, DWORD flags, LPVOID, LPCWSTR directory,
                                           LPSTARTUPINFOW startup, LPPROCESS_INFORMATION) {
        ++start.calls;
        start.commandLine = commandLine;
        start.applicationNamed = application != nullptr;
        start.inherits = inherit;
        start.ownDirectory = directory != nullptr;
        start.flags = flags;
        start.startFlags = startup->dwFlags;
        start.show = startup->wShowWindow;
        start.size = startup->cb;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    });

    // Refused lines: 0, nothing written or started.
    TStringList files, folders;
    files.Add(L"C:\\x\\uninstall.exe");
    folders.Add(L"C:\\");
    EXPECT_EQ(RunSelfDeleteBatch(files, folders), 0);
    EXPECT_EQ(SelfDeleteFile(L"C:\\a|b"), 0);
    TStringList badFiles;
    badFiles.Add(L"C:\\x\\*");
    EXPECT_EQ(SelfDeleteFiles(badFiles), 0);
    // A name the OEM code page cannot write: -1, nothing written or started.
    wchar_t missing = CharMissingFrom(CP_OEMCP);
    ASSERT_NE(missing, 0);
    EXPECT_EQ(SelfDeleteFile(String(L"C:\\x\\") + missing + L".exe"), -1);
    EXPECT_FALSE(FileExists(batch));
    EXPECT_EQ(start.calls, 0);

    // A start that fails: -1, and the written batch stays.
    wchar_t letter = NonAsciiLetterIn(CP_OEMCP);
    ASSERT_NE(letter, 0);
    TStringList named, none;
    named.Add(String(L"C:\\caf") + letter + L"\\uninstall.exe");
    EXPECT_EQ(RunSelfDeleteBatch(named, none), -1);
    ASSERT_EQ(start.calls, 1);
    EXPECT_EQ(start.commandLine, SelfDeleteCommandLine(batch));
    EXPECT_FALSE(start.applicationNamed);
    EXPECT_FALSE(start.inherits);
    EXPECT_FALSE(start.ownDirectory);
    EXPECT_EQ(start.flags, 0u);
    EXPECT_EQ(start.startFlags, static_cast<DWORD>(STARTF_USESHOWWINDOW));
    EXPECT_EQ(start.show, static_cast<DWORD>(SW_HIDE));
    EXPECT_EQ(start.size, sizeof(STARTUPINFOW));

    ASSERT_TRUE(FileExists(batch));
    TStringList lines;
    ASSERT_TRUE(BuildSelfDeleteLines(named, none, batch, lines));
    std::string expected;
    ASSERT_TRUE(EncodeBatchText(lines, expected));
    std::string written(static_cast<std::size_t>(TFile::GetSize(batch)), '\0');
    {
        TFileStream stream(batch, fmOpenRead);
        stream.ReadBuffer(written.data(), static_cast<std::int64_t>(written.size()));
    }
    TFile::Delete(batch);
    EXPECT_EQ(written, expected);
}

// Starts the helper as <folder>\uninstall.exe in the current folder
// workFolder and returns its exit code.
DWORD RunHelper(const String& folder, const String& argument, const String& workFolder)
{
    String exe = folder + L"\\uninstall.exe";
    String helper = GetModuleFolder() + L"\\selfdelete_helper.exe";
    EXPECT_TRUE(CopyFileW(helper.c_str(), exe.c_str(), FALSE));
    TFile::WriteAllBytes(folder + L"\\uninstall.dat", "log", 3);
    // A trailing backslash must be doubled before the closing quote.
    String arg = argument;
    if (!arg.empty() && arg.back() == L'\\') arg += L'\\';
    String commandLine = L"\"" + exe + L"\" \"" + arg + L"\"";
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, workFolder.c_str(),
                        &startup, &process)) {
        ADD_FAILURE() << "helper not started: " << GetLastError();
        return 99;
    }
    DWORD code = 98;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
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

bool IsEmptyFolder(const String& folder)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    int count = 0;
    do {
        String name = entry.cFileName;
        if (name != L"." && name != L"..") ++count;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return count == 0;
}

bool RunningUnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(SelfDeleteBatchRun, ProgramRemovesItsFilesTheFolderAndTheBatch)
{
    TempFolder temp;
    wchar_t letter = NonAsciiLetterIn(CP_OEMCP);
    ASSERT_NE(letter, 0);
    // Space with '&', '(' and ')' broke the plain "cmd /c" start; the letter
    // broke the batch when it was written in the ANSI code page.
    String program = temp / (String(L"run (1) & ") + letter);
    String folder = temp / (String(L"Kel & vara (x) ") + letter);
    TDirectory::CreateDirectory(program);
    TDirectory::CreateDirectory(folder + L"\\sub");
    TFile::WriteAllBytes(folder + L"\\sub\\data.txt", "x", 1);

    // The folder given with a trailing separator, and the batch starting
    // inside it: it has to step out before it can remove it.
    EXPECT_EQ(RunHelper(program, folder + L"\\", folder), 0u);
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(program + L"\\selfbat.bat"); })) << "batch still there";
    EXPECT_FALSE(FileExists(program + L"\\uninstall.exe"));
    EXPECT_FALSE(FileExists(program + L"\\uninstall.dat"));
    EXPECT_FALSE(DirectoryExists(folder));
    EXPECT_TRUE(DirectoryExists(program));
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
    TFile::WriteAllBytes(neighbour + L"\\keep.txt", "k", 1);

    EXPECT_EQ(RunHelper(program, target, program), 0u);
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(program + L"\\selfbat.bat"); })) << "batch still there";
    EXPECT_FALSE(DirectoryExists(target));
    EXPECT_TRUE(FileExists(neighbour + L"\\keep.txt"));
}

// A file held open for good: the batch stops waiting for it after its
// rounds (two here instead of sixty), removes the folders and itself.
TEST(SelfDeleteBatchRun, GivesUpOnAFileThatNeverGoes)
{
    TempFolder temp;
    String locked = temp / L"locked.txt";
    String folder = temp / L"Kelvara";
    String batch = temp / L"selfbat.bat";
    TDirectory::CreateDirectory(folder);
    TFile::WriteAllBytes(folder + L"\\data.txt", "x", 1);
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
    TFile::WriteAllBytes(batch, bytes.data(), bytes.size());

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
    EXPECT_FALSE(FileExists(batch));
}

// As the uninstaller uses it: the program and its batch inside the folder
// that goes. Wine's command processor keeps the running batch file open, so
// there the folder is emptied but stays; Windows removes it.
TEST(SelfDeleteBatchRun, ProgramRemovesTheFolderItStandsIn)
{
    TempFolder temp;
    wchar_t letter = NonAsciiLetterIn(CP_OEMCP);
    ASSERT_NE(letter, 0);
    String folder = temp / (String(L"Kel vara (3) ") + letter);
    TDirectory::CreateDirectory(folder + L"\\sub");
    TFile::WriteAllBytes(folder + L"\\sub\\data.txt", "x", 1);

    EXPECT_EQ(RunHelper(folder, folder, folder), 0u);
    if (RunningUnderWine()) {
        EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(folder) || IsEmptyFolder(folder); }))
            << "folder not emptied";
    } else {
        EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(folder); })) << "folder still there";
    }
}

} // namespace
