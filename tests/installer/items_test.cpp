// Each item kind performed into temporary folders: its effect, its memo
// line and its record line.
#include <gtest/gtest.h>

#include "framework/classes.h"
#include "framework/ioutils.h"
#include "framework/memo.h"
#include "framework/registry.h"
#include "framework/streams.h"
#include "installer/installitems.h"
#include "installer/shortcutmaker.h"
#include "tests/common/links.h"
#include "tests/installer/installworld.h"
#include "tests/installer/shelllink.h"

namespace {

std::string ResourceBytes(const wchar_t* name) {
    TResourceStream stream(nullptr, name, RT_RCDATA);
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

std::vector<String> MemoLines(TMemo& memo) {
    std::vector<String> lines;
    for (int i = 0; i < memo.Lines()->Count(); ++i) lines.push_back((*memo.Lines())[i]);
    return lines;
}

std::vector<String> ListLines(const TStrings& list) {
    std::vector<String> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
}

class Items : public ::testing::Test {
protected:
    void SetUp() override { TDirectory::CreateDirectory(world.InstallFolder()); }

    int Perform(const String& kind, void* item) {
        return PerformInstallItem(&world.Settings(), kind, item, &memo, &log);
    }

    InstallWorld world;
    TMemo memo{nullptr};
    TStringList log;
};

TEST_F(Items, ResourceIsWrittenByteForByteAndReplacesAnOldFile) {
    const String path = world.InstallFolder() + L"\\kelvara.exe";
    WriteTextFile(path, "an older and longer program file than the carried one");
    TResourceItem item(L"resource_1", L"kelvara.exe");  // names are looked up without regard to case
    EXPECT_EQ(Perform(L"RESOURCE", &item), 0);
    EXPECT_EQ(ReadBinaryFile(path), ResourceBytes(L"Resource_1"));
    EXPECT_EQ(ListLines(log), (std::vector<String>{L"RESOURCE=" + path}));
    EXPECT_EQ(MemoLines(memo), (std::vector<String>{L"Saving file:" + path}));
}

TEST_F(Items, ResourceIniGoesToTheUsersSettingsFolder) {
    TResourceItem item(L"Resource_2", L"kelvara.ini");
    EXPECT_EQ(Perform(L"RESOURCEINI", &item), 0);
    const String path = world.LocalAppData() + L"\\Kelvara\\kelvara.ini";
    const std::string ini = ReadBinaryFile(path);
    EXPECT_EQ(ini.size(), 170u);
    EXPECT_EQ(ini.substr(0, 10), "[config]\r\n");
    EXPECT_EQ(ListLines(log), (std::vector<String>{L"RESOURCEINI=" + path}));
    EXPECT_EQ(MemoLines(memo), (std::vector<String>{L"Saving file:" + path}));
}

TEST_F(Items, ResourceIniFolderIsCreatedOneLevelOnly) {
    ScopedEnvironment local(L"LOCALAPPDATA", world.Root() / L"missing\\local");
    TResourceItem item(L"Resource_2", L"kelvara.ini");
    EXPECT_EQ(Perform(L"RESOURCEINI", &item), -1);
    const String folder = world.Root() / L"missing\\local\\Kelvara";
    EXPECT_FALSE(DirectoryExists(folder));
    EXPECT_TRUE(log.Count() == 0);
    EXPECT_EQ(MemoLines(memo), (std::vector<String>{L"Error creating directory " + folder}));
}

// The settings folder may be a link: to a folder, the ini goes there; a
// broken one is a folder that cannot be created.
TEST_F(Items, ResourceIniFolderFollowsALink) {
    TResourceItem item(L"Resource_2", L"kelvara.ini");
    const String folder = world.LocalAppData() + L"\\Kelvara";
    const String elsewhere = world.Root() / L"elsewhere";
    TDirectory::CreateDirectory(elsewhere);
    TestLinks links;
    if (!links.Make(folder, elsewhere, true)) GTEST_SKIP() << "no symbolic links here";
    EXPECT_EQ(Perform(L"RESOURCEINI", &item), 0);
    EXPECT_EQ(ReadBinaryFile(elsewhere + L"\\kelvara.ini").size(), 170u);

    ScopedEnvironment local(L"LOCALAPPDATA", world.Root() / L"other");
    TDirectory::CreateDirectory(world.Root() / L"other");
    const String broken = world.Root() / L"other\\Kelvara";
    ASSERT_TRUE(links.Make(broken, world.Root() / L"gone", true));
    WindowsLinkView windows({}, {broken});
    memo.Lines()->Clear();
    log.Clear();
    EXPECT_EQ(Perform(L"RESOURCEINI", &item), -1);
    EXPECT_EQ(MemoLines(memo), (std::vector<String>{L"Error creating directory " + broken}));
    EXPECT_EQ(log.Count(), 0);
}

TEST_F(Items, TextFileIsSavedAsUtf8WithMark) {
    TStringList lines;
    lines.Add(L"first");
    lines.Add(L"señal");
    TTextFileItem item(&lines, L"notes.txt");
    EXPECT_EQ(Perform(L"TEXTFILE", &item), 0);
    const String path = world.InstallFolder() + L"\\notes.txt";
    EXPECT_EQ(ReadBinaryFile(path), "\xEF\xBB\xBF" "first\r\nse\xC3\xB1" "al\r\n");
    EXPECT_EQ(ListLines(log), (std::vector<String>{L"TEXTFILE=" + path}));
    EXPECT_EQ(MemoLines(memo), (std::vector<String>{L"Saving text file:" + path}));
}

TEST_F(Items, ShortcutIsARealShellLink) {
    const String target = world.InstallFolder() + L"\\kelvara.exe";
    WriteTextFile(target, "MZ");
    const String link = world.UserDesktop() + L"\\Kelvara.lnk";
    TShortcutItem item(link, target, L"Kelvara", target, 0, world.InstallFolder());
    EXPECT_EQ(Perform(L"LNKFILE", &item), 0);
    LinkInfo info = ReadShellLink(link);
    ASSERT_TRUE(info.loaded);
    EXPECT_EQ(info.target, target);
    EXPECT_EQ(info.arguments, L"");
    EXPECT_EQ(info.workingDirectory, world.InstallFolder());
    EXPECT_EQ(info.description, L"Kelvara");
    EXPECT_EQ(info.iconFile, target);
    EXPECT_EQ(info.iconIndex, 0);
    EXPECT_EQ(ListLines(log), (std::vector<String>{L"LNKFILE=" + link}));
    EXPECT_EQ(MemoLines(memo), (std::vector<String>{L"Shortcut created:" + link}));

    // A second link of the same path replaces the first.
    TShortcutItem again(link, target, L"", target, 0, L"");
    EXPECT_EQ(Perform(L"LNKFILE", &again), 0);
    EXPECT_EQ(ReadShellLink(link).description, L"");
    EXPECT_EQ(ReadShellLink(link).workingDirectory, L"");
}

TEST_F(Items, ShortcutInAMissingFolderFailsWithoutTrace) {
    const String link = world.Root() / L"nowhere\\Kelvara.lnk";
    TShortcutItem item(link, world.InstallFolder() + L"\\kelvara.exe", L"Kelvara", L"", 0, L"");
    EXPECT_EQ(Perform(L"LNKFILE", &item), -1);
    EXPECT_FALSE(FileExists(link));
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(memo.Lines()->Count(), 0);
}

TEST_F(Items, RegistryValueGoesToTheScopesHive) {
    struct Scope {
        bool allUsers;
        HKEY root;
        const wchar_t* record;
    };
    const String key = L"Software\\KelvaraItemsTest";
    for (Scope scope : {Scope{false, HKEY_CURRENT_USER, L"REGKEYVALUE=meonly;"},
                        Scope{true, HKEY_LOCAL_MACHINE, L"REGKEYVALUE=allusers;"}}) {
        SCOPED_TRACE(scope.allUsers);
        log.Clear();
        memo.Lines()->Clear();
        world.Settings().SetAllUsers(scope.allUsers);
        TRegistryValueItem item(key, L"Name", L"a;b=c");
        EXPECT_EQ(Perform(L"REGKEYVALUE", &item), 0);
        TRegistry registry(KEY_READ);
        registry.SetRootKey(scope.root);
        ASSERT_TRUE(registry.OpenKeyReadOnly(key));
        EXPECT_EQ(registry.ReadString(L"Name"), L"a;b=c");
        registry.CloseKey();
        RegDeleteKeyW(scope.root, key.c_str());
        EXPECT_EQ(ListLines(log), (std::vector<String>{scope.record + key + L";Name;a;b=c"}));
        EXPECT_EQ(MemoLines(memo), (std::vector<String>{L"Write software config"}));
    }
}

TEST_F(Items, IconAndUnknownKindsWriteNothing) {
    TIconItem icon(L"Icon_1", L"setupicon.ico");
    EXPECT_EQ(Perform(L"RESOURCEICON", &icon), 0);
    TResourceItem item(L"Resource_1", L"kelvara.exe");
    EXPECT_EQ(Perform(L"resource", &item), -1);
    EXPECT_EQ(Perform(L"", &item), -1);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(memo.Lines()->Count(), 0);
    EXPECT_FALSE(FileExists(world.InstallFolder() + L"\\setupicon.ico"));
    EXPECT_FALSE(FileExists(world.InstallFolder() + L"\\kelvara.exe"));
}

TEST_F(Items, MissingResourceRaisesWithNothingAppended) {
    TResourceItem item(L"Resource_9", L"kelvara.exe");
    EXPECT_THROW(Perform(L"RESOURCE", &item), Exception);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(memo.Lines()->Count(), 0);
}

// For all users, every file is written into the folder itself, checked at
// that moment: a folder swapped for a link after the run began receives nothing.
TEST_F(Items, AllUsersFileIsNotWrittenThroughAFolderSwappedForALink) {
    world.Settings().SetAllUsers(true);
    const String elsewhere = world.Root() / L"elsewhere";
    TDirectory::CreateDirectory(elsewhere);
    ASSERT_TRUE(RemoveDirectoryW(world.InstallFolder().c_str()));
    ASSERT_TRUE(MakeSymlink(world.InstallFolder(), elsewhere, true));
    TResourceItem item(L"Resource_1", L"kelvara.exe");
    EXPECT_THROW(Perform(L"RESOURCE", &item), EFCreateError);
    EXPECT_FALSE(FileExists(elsewhere + L"\\kelvara.exe"));
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(memo.Lines()->Count(), 0);
    if (RunningUnderWine()) RunUnixShell("rm -f " + Quote(UnixPath(world.InstallFolder())));
}

// A target the shell refuses, or one that is not there, must not give a
// link that starts nothing.
TEST(ShortcutMaker, RefusedTargetFails) {
    TempFolder folder;
    const String link = folder / L"bad.lnk";
    for (const String& target : {folder / L"a\"b.exe", folder / L"missing.exe"}) {
        SCOPED_TRACE(Narrow(target));
        auto* maker = NewShortcutMaker();
        EXPECT_EQ(maker->CreateShellLink(link, target, L"", L"", 0, L""), -1);
        EXPECT_EQ(maker->Release(), 0);
        delete maker;
        EXPECT_FALSE(FileExists(link));
    }
}

}  // namespace
