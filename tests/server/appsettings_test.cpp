// The settings object: first start, reading the ini file, saving all keys,
// and a settings folder that cannot be created.
#include <gtest/gtest.h>

#include "framework/ioutils.h"
#include "framework/forms.h"
#include "framework/testseam.h"
#include "server/appsettings.h"
#include "tests/server/testutil.h"

namespace {

// The first argument names the folder below LOCALAPPDATA and the default registry key, as the
// asserts below check.
TAppSettings MakeSettings() { return TAppSettings(L"Kelvara", L"1.0", L"kelvara.dat", L"kelvara.ini", L"kelvara.chm"); }

TEST(AppSettings, FirstStartCreatesTheFolderButNoIniAndUsesDefaults) {
    TempFolder folder;
    // LOCALAPPDATA points at the temporary folder for this scope, so the constructor creates its
    // Kelvara folder there.
    ScopedEnvironment appData(L"LOCALAPPDATA", folder.Path());
    TAppSettings settings = MakeSettings();
    // Construction alone creates the folder but writes no ini file, and every getter returns its
    // default.
    EXPECT_TRUE(DirectoryExists(folder / L"Kelvara"));
    EXPECT_FALSE(FileExists(folder / L"Kelvara\\kelvara.ini"));
    EXPECT_FALSE(settings.GetAutoStart());
    EXPECT_EQ(settings.GetHomeDirectory(), L"c:\\downloads");
    EXPECT_FALSE(settings.GetAllowCreateDirectory());
    EXPECT_FALSE(settings.GetAllowDelete());
    EXPECT_FALSE(settings.GetAllowRename());
    EXPECT_FALSE(settings.GetAllowDownload());
    EXPECT_FALSE(settings.GetAllowUpload());
    EXPECT_EQ(settings.GetRegistryRoot(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(settings.GetRegistryKey(), L"Kelvara");
    EXPECT_EQ(settings.GetHelpFileName(), L"kelvara.chm");
    EXPECT_EQ(settings.GetDatFileName(), L"kelvara.dat");
}

TEST(AppSettings, ReadsAnInstallerWrittenIniFile) {
    TempFolder folder;
    ScopedEnvironment appData(L"LOCALAPPDATA", folder.Path());
    CreateDirectoryW((folder / L"Kelvara").c_str(), nullptr);
    // The values test ReadBool. "0x1", "2" and "-1" are nonzero integers, so they read as true.
    // "yes" is not an integer, so it falls back to the default false. The home directory keeps its
    // space.
    WriteTextFile(folder / L"Kelvara\\kelvara.ini",
                  "[config]\r\nAutomatically activate server at startup=0x1\r\nHome directory=D:\\sftp root\r\n"
                  "Allow create directory=yes\r\nAllow delete=2\r\nAllow rename=0\r\nAllow download=1\r\n"
                  "Allow upload=-1\r\n");
    TAppSettings settings = MakeSettings();
    EXPECT_TRUE(settings.GetAutoStart());
    EXPECT_EQ(settings.GetHomeDirectory(), L"D:\\sftp root");
    EXPECT_FALSE(settings.GetAllowCreateDirectory());
    EXPECT_TRUE(settings.GetAllowDelete());
    EXPECT_FALSE(settings.GetAllowRename());
    EXPECT_TRUE(settings.GetAllowDownload());
    EXPECT_TRUE(settings.GetAllowUpload());
}

TEST(AppSettings, SettersStayInMemoryUntilSaveWritesAllSevenKeys) {
    TempFolder folder;
    ScopedEnvironment appData(L"LOCALAPPDATA", folder.Path());
    TAppSettings settings = MakeSettings();
    // Non-ANSI characters, which only a Unicode ini file can keep.
    const String home = L"C:\\\u0416\u0443\u0440\\\u65E5\u672C";
    settings.SetHomeDirectory(home);
    settings.SetAllowUpload(true);
    // Setters change only memory, so no file exists until Save is called.
    EXPECT_FALSE(FileExists(folder / L"Kelvara\\kelvara.ini"));
    // Save returns 0 when the write succeeds.
    EXPECT_EQ(settings.Save(), 0);

    std::string bytes = ReadBinaryFile(folder / L"Kelvara\\kelvara.ini");
    ASSERT_GE(bytes.size(), 2u);
    // Skips the 2-byte BOM and reads the rest as UTF-16 code units, so 10 bytes would give 2
    // header bytes plus 4 characters.
    String text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    // The expected text also fixes the key order and shows that unchanged flags are written as
    // "0", which makes seven keys in all.
    const String expected = L"[config]\r\nAutomatically activate server at startup=0\r\nHome directory=" + home +
                            L"\r\nAllow create directory=0\r\nAllow delete=0\r\nAllow rename=0\r\nAllow download=0\r\n"
                            L"Allow upload=1\r\n";
    EXPECT_EQ(text, expected);

    // A fresh object reads back what Save wrote.
    TAppSettings again = MakeSettings();
    EXPECT_EQ(again.GetHomeDirectory(), home);
    EXPECT_TRUE(again.GetAllowUpload());
}

TEST(AppSettings, AnotherBaseNameBringsItsOwnIniFile) {
    TempFolder folder;
    ScopedEnvironment appData(L"LOCALAPPDATA", folder.Path());
    // The ini name chooses the file inside the same Kelvara folder.
    TAppSettings settings(L"Kelvara", L"1.0", L"other.dat", L"other.ini", L"other.chm");
    settings.SetAllowRename(true);
    settings.Save();
    EXPECT_TRUE(FileExists(folder / L"Kelvara\\other.ini"));
    EXPECT_FALSE(FileExists(folder / L"Kelvara\\kelvara.ini"));
}

// The folder's parent does not exist: one box, then the process ends with -1.
TEST(AppSettings, FolderThatCannotBeCreatedEndsWithMinusOne) {
    // The parent half runs this test in a child whose LOCALAPPDATA path has a missing parent. It
    // expects exit code -1 and exactly one BOX line.
    if (!InChildProcess()) {
        TempFolder folder;
        ChildResult child = RunCurrentTestInChild(folder.Path(), folder / L"missing\\deeper");
        EXPECT_EQ(child.exitCode, -1) << child.output;
        EXPECT_NE(child.output.find("BOX Kelvara|The directory " + Narrow(folder / L"missing\\deeper\\Kelvara") +
                                    " could not be created"),
                  std::string::npos)
            << child.output;
        return;
    }
    // The handler must be pushed before construction, because the constructor shows the box and
    // then ends the process. ADD_FAILURE runs only if the constructor returns.
    testseam::PushFormHandler([](TForm& box) {
        ReportToParent("BOX " + Narrow(box.Caption()) + "|" + Narrow(LabelText(box)));
        ClickButton(box, L"pBtnOk");
    });
    TAppSettings settings = MakeSettings();
    ADD_FAILURE() << "the process should have ended";
}

}  // namespace
