// The settings object: constants, folder defaults from the shell and the
// environment, and the five queued items.
#include <gtest/gtest.h>

#include "installer/installitems.h"
#include "tests/common/shell_folders.h"
#include "tests/installer/installworld.h"

namespace {

TEST(InstallSettings, FoldersComeFromTheEnvironment) {
    InstallWorld world;
    TInstallSettings& s = world.Settings();
    const String root = world.Root().Path();
    EXPECT_EQ(s.GetInstallDirectory(), root + L"\\pf\\Kelvara");
    EXPECT_EQ(s.GetCommonProgramsDir(), root + L"\\all\\Microsoft\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(s.GetUserProgramsDir(), root + L"\\roaming\\Microsoft\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(s.GetCommonDesktopDir(), root + L"\\public\\Desktop");
    EXPECT_EQ(s.GetUserDesktopDir(), root + L"\\user\\Desktop");
}

// The shortcut folders are where the shell shows them, which Windows may
// have moved away from the profile (a desktop kept in the cloud); the
// environment's form only where the shell cannot say.
TEST(InstallSettings, ShortcutFoldersAreTheShellsWhereItCanSay) {
    InstallWorld world;
    const String root = world.Root().Path();
    const ShellFolders moved{root + L"\\cloud\\Desktop", root + L"\\redirected\\Programs",
                             root + L"\\shared\\Desktop", root + L"\\machine\\Programs"};
    {
        testseam::ScopedKnownFolderQuery shell(AnswerShellFolders(moved));
        TInstallSettings s;
        EXPECT_EQ(s.GetUserDesktopDir(), moved.userDesktop);
        EXPECT_EQ(s.GetUserProgramsDir(), moved.userPrograms);
        EXPECT_EQ(s.GetCommonDesktopDir(), moved.commonDesktop);
        EXPECT_EQ(s.GetCommonProgramsDir(), moved.commonPrograms);
    }
    {
        testseam::ScopedKnownFolderQuery shell(AnswerShellFolders({}));
        TInstallSettings s;
        EXPECT_EQ(s.GetUserDesktopDir(), world.UserDesktop());
        EXPECT_EQ(s.GetUserProgramsDir(), world.UserPrograms());
        EXPECT_EQ(s.GetCommonDesktopDir(), world.CommonDesktop());
        EXPECT_EQ(s.GetCommonProgramsDir(), world.CommonPrograms());
    }
}

TEST(InstallSettings, UnsetVariablesLeaveTheTailAlone) {
    std::vector<std::unique_ptr<ScopedEnvironment>> unset;
    for (const wchar_t* name : {L"ProgramFiles", L"ALLUSERSPROFILE", L"APPDATA", L"PUBLIC", L"USERPROFILE"}) {
        unset.push_back(std::make_unique<ScopedEnvironment>(name, L"x"));
        SetEnvironmentVariableW(name, nullptr);
    }
    testseam::ScopedKnownFolderQuery shellCannotSay(AnswerShellFolders({}));
    TInstallSettings s;
    EXPECT_EQ(s.GetInstallDirectory(), L"\\Kelvara");
    EXPECT_EQ(s.GetCommonProgramsDir(), L"\\Microsoft\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(s.GetUserProgramsDir(), L"\\Microsoft\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(s.GetCommonDesktopDir(), L"\\Desktop");
    EXPECT_EQ(s.GetUserDesktopDir(), L"\\Desktop");
}

TEST(InstallSettings, FreshObjectHoldsTheConstantsAndNoChoices) {
    InstallWorld world;
    TInstallSettings& s = world.Settings();
    EXPECT_FALSE(s.GetAllUsers());
    EXPECT_EQ(s.GetProductName(), L"Kelvara");
    EXPECT_EQ(s.GetVersion(), L"1.0");
    EXPECT_EQ(s.GetExeFileName(), L"kelvara.exe");
    EXPECT_EQ(s.GetHelpFileName(), L"kelvara.chm");
    EXPECT_EQ(s.GetIniFileName(), L"kelvara.ini");
    EXPECT_EQ(s.GetUninstallerFileName(), L"uninstall.exe");
    EXPECT_EQ(s.GetDatFileName(), L"kelvara.dat");
    EXPECT_EQ(s.GetInstallLogFileName(), L"uninstall.dat");
    EXPECT_EQ(s.GetShortcutFileName(), L"Kelvara.lnk");
    EXPECT_EQ(s.GetUninstallShortcutFileName(), L"Uninstall Kelvara.lnk");
    EXPECT_EQ(s.GetRegistryKey(), L"Software\\Kelvara");
    EXPECT_EQ(s.GetLanguageIndex(), -1);
    EXPECT_EQ(s.GetStepDelayMs(), 140);
    EXPECT_FLOAT_EQ(s.GetRequiredSpaceMB(), 35.3f);
    EXPECT_TRUE(s.GetCreateDesktopShortcut());
    EXPECT_TRUE(s.GetCreateStartMenuShortcut());
    EXPECT_FALSE(s.GetAgreementAccepted());
    EXPECT_EQ(s.GetLaunchPath(), L"");
}

TEST(InstallSettings, SettersStoreTheChoices) {
    InstallWorld world;
    TInstallSettings& s = world.Settings();
    EXPECT_EQ(s.SetAllUsers(true), 0);
    EXPECT_EQ(s.SetLanguageIndex(1), 0);
    EXPECT_EQ(s.SetInstallDirectory(L"D:\\x"), 0);
    EXPECT_EQ(s.SetCreateDesktopShortcut(false), 0);
    EXPECT_EQ(s.SetCreateStartMenuShortcut(false), 0);
    EXPECT_EQ(s.SetAgreementAccepted(true), 0);
    EXPECT_EQ(s.SetLaunchInfo(L"D:\\x\\kelvara.exe"), 0);
    EXPECT_TRUE(s.GetAllUsers());
    EXPECT_EQ(s.GetLanguageIndex(), 1);
    EXPECT_EQ(s.GetInstallDirectory(), L"D:\\x");
    EXPECT_FALSE(s.GetCreateDesktopShortcut());
    EXPECT_FALSE(s.GetCreateStartMenuShortcut());
    EXPECT_TRUE(s.GetAgreementAccepted());
    EXPECT_EQ(s.GetLaunchPath(), L"D:\\x\\kelvara.exe");
}

TEST(InstallSettings, QueuesTheFiveItemsInOrderAndShortcutsAfterThem) {
    InstallWorld world;
    TKeyedList* items = world.Settings().GetItems();
    struct Expected {
        const wchar_t* key;
        int flag;
        const wchar_t* resource;
        const wchar_t* file;
    };
    const Expected expected[] = {{L"RESOURCEICON", 1, L"Icon_1", L"setupicon.ico"},
                                 {L"RESOURCE", 1, L"Resource_1", L"kelvara.exe"},
                                 {L"RESOURCEINI", 1, L"Resource_2", L"kelvara.ini"},
                                 {L"RESOURCE", 1, L"Resource_3", L"kelvara.chm"},
                                 {L"RESOURCE", 0, L"Resource_4", L"uninstall.exe"}};
    ASSERT_EQ(items->GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items->GetKey(i), expected[i].key);
        EXPECT_EQ(items->GetFlag(i), expected[i].flag);
        // Both record kinds have the same shape.
        auto* item = static_cast<TResourceItem*>(items->GetObject(i));
        EXPECT_EQ(item->ResourceName, expected[i].resource);
        EXPECT_EQ(item->FileName, expected[i].file);
    }

    EXPECT_EQ(world.Settings().AddShortcutItem(L"a.lnk", L"t.exe", L"d", L"i.exe", 2, L"w"), 0);
    EXPECT_EQ(world.Settings().AddShortcutItem(L"b.lnk", L"", L"", L"", 0, L""), 0);
    ASSERT_EQ(items->GetCount(), 7);
    EXPECT_EQ(items->GetKey(5), L"LNKFILE");
    EXPECT_EQ(items->GetFlag(5), 1);
    auto* link = static_cast<TShortcutItem*>(items->GetObject(5));
    EXPECT_EQ(link->LinkPath, L"a.lnk");
    EXPECT_EQ(link->Target, L"t.exe");
    EXPECT_EQ(link->Description, L"d");
    EXPECT_EQ(link->IconFile, L"i.exe");
    EXPECT_EQ(link->IconIndex, 2);
    EXPECT_EQ(link->WorkingDirectory, L"w");
    EXPECT_EQ(static_cast<TShortcutItem*>(items->GetObject(6))->LinkPath, L"b.lnk");
}

}  // namespace
