// Which installation folder the exit batch may remove whole.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/classes.h"
#include "framework/ioutils.h"
#include "tests/common/temp_folder.h"
#include "tests/uninstaller/logfixture.h"
#include "uninstaller/exitfolder.h"
#include "uninstaller/installlog.h"

namespace {

void Touch(const String& path) { TFile::WriteAllBytes(path, "x", 1); }

// An installation folder after the removal: what the product leaves there.
class ExitFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDirectory::CreateDirectory(folder);
        for (const wchar_t* name : {L"uninstall.exe", L"uninstall.dat", L"default.cer", L"KELVARA.DAT"})
            Touch(folder + L"\\" + name);
        // A recorded file that could not be deleted, and the ini of a
        // current-user install, which lies in the installation folder.
        Touch(folder + L"\\kelvara.exe");
        Touch(folder + L"\\kelvara.ini");
    }
    String Check(const String& installDirectory, const String& programFolder)
    {
        std::vector<String> lines = InstallLogLines({folder, folder + L"\\kelvara.ini", false, {}});
        lines[3] = L"INSTALLDIRECTORY=" + installDirectory;
        WriteLog(folder + L"\\uninstall.dat", lines);
        TInstallLog log(folder + L"\\uninstall.dat", ScrambleKey);
        files.Clear();
        files.Add(programFolder + L"\\uninstall.exe");
        files.Add(programFolder + L"\\uninstall.dat");
        return FolderToRemoveAtExit(log, programFolder, files);
    }
    std::vector<String> Files() const
    {
        std::vector<String> names;
        for (int i = 0; i < files.Count(); ++i) names.push_back(files[i]);
        return names;
    }

    TStringList files;

    TempFolder temp;
    String folder = temp / L"Kel vara";
};

TEST_F(ExitFolderTest, TheProductsOwnFolderGoes)
{
    EXPECT_EQ(Check(folder, folder), folder);
    EXPECT_EQ(Check(folder + L"\\", folder), folder + L"\\");
    String upper = folder;
    for (wchar_t& c : upper) c = towupper(c);
    EXPECT_EQ(Check(upper, folder), upper);
}

// The batch deletes what the folder holds by name, then removes it only
// when it is empty: each file once, by its full path.
TEST_F(ExitFolderTest, ItsFilesAreListedForTheBatch)
{
    ASSERT_EQ(Check(folder + L"\\", folder), folder + L"\\");
    std::vector<String> listed = Files();
    ASSERT_EQ(listed.size(), 6u);
    EXPECT_EQ(listed[0], folder + L"\\uninstall.exe");
    EXPECT_EQ(listed[1], folder + L"\\uninstall.dat");
    std::vector<String> rest(listed.begin() + 2, listed.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<String>{folder + L"\\KELVARA.DAT", folder + L"\\default.cer",
                                         folder + L"\\kelvara.exe", folder + L"\\kelvara.ini"}));
}

TEST_F(ExitFolderTest, AFolderWithSomethingElseStays)
{
    Touch(folder + L"\\notes.txt");
    EXPECT_EQ(Check(folder, folder), L"");
    EXPECT_EQ(Files().size(), 2u) << "nothing is added for a folder that stays";
    TFile::Delete(folder + L"\\notes.txt");
    TDirectory::CreateDirectory(folder + L"\\photos");
    EXPECT_EQ(Check(folder, folder), L"");
}

TEST_F(ExitFolderTest, OnlyTheAbsoluteFolderOfTheProgram)
{
    TDirectory::CreateDirectory(temp / L"elsewhere");
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    SetCurrentDirectoryW(temp.Path().c_str());
    EXPECT_EQ(Check(L"Kel vara", folder), L"") << "relative";
    SetCurrentDirectoryW(saved);
    EXPECT_EQ(Check(L"", folder), L"");
    EXPECT_EQ(Check(temp / L"elsewhere", folder), L"");
    EXPECT_EQ(Check(folder, temp / L"elsewhere"), L"");
    EXPECT_EQ(Check(temp / L"missing", temp / L"missing"), L"");
}

TEST_F(ExitFolderTest, RootsAndSystemFoldersStay)
{
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(Check(TPath::GetPathRoot(windows), TPath::GetPathRoot(windows)), L"");
    for (const KNOWNFOLDERID* id : {&FOLDERID_Windows, &FOLDERID_ProgramFiles, &FOLDERID_ProgramData, &FOLDERID_Profile,
                                    &FOLDERID_Desktop, &FOLDERID_Documents}) {
        PWSTR path = nullptr;
        ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(*id, 0, nullptr, &path)));
        String system = path;
        CoTaskMemFree(path);
        EXPECT_EQ(Check(system, system), L"") << testing::PrintToString(system);
    }
}

}  // namespace
