// The install run of page 7: shortcuts queued by scope and choice, every
// item performed, both records written byte for byte, and the failure paths
// (box, records, exit code -1).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "framework/forms.h"
#include "framework/ioutils.h"
#include "framework/stdctrls.h"
#include "framework/testseam.h"
#include "framework/timer.h"
#include "installer/Unit6.h"
#include "installer/installitems.h"
#include "installer/installsettings.h"
#include "installer/keyedlist.h"
#include "framework/process.h"
#include "sftpkit/ssh_certificate.h"
#include "tests/installer/installworld.h"
#include "tests/installer/shelllink.h"
#include "tests/common/folder_rights.h"
#include "tests/common/links.h"

namespace {

struct ProcessEnded {
    int code;
};

// Runs the page's install run directly (its timer is stopped), answers the
// failure box and turns the end of the process into an exception.
class Run : public ::testing::Test {
protected:
    void SetUp() override {
        SetEndProcessHandler([](int code) { throw ProcessEnded{code}; });
        page = std::make_unique<TForm7>(nullptr);
        page->pTimer->SetEnabled(false);
    }
    void TearDown() override {
        SetEndProcessHandler(nullptr);
        testseam::ClearFormHandlers();
    }

    // The exit code, or 0 when the run returned.
    int RunAnsweringBoxes() {
        testseam::SetDefaultFormHandler([this](TForm& box) {
            boxTitle = box.Caption();
            boxText = LabelText(box);
            for (int i = 0; i < box.ComponentCount(); ++i)
                if (auto* button = dynamic_cast<TCustomButton*>(box.Components(i))) {
                    button->Click();
                    return;
                }
            box.Close();
        });
        try {
            EXPECT_EQ(page->RunInstall(), 0);
            return 0;
        } catch (const ProcessEnded& ended) {
            return ended.code;
        }
    }

    std::vector<String> Memo() const {
        std::vector<String> lines;
        for (int i = 0; i < page->MemoLog->Lines()->Count(); ++i) lines.push_back((*page->MemoLog->Lines())[i]);
        return lines;
    }

    String Folder() const { return world.InstallFolder(); }

    InstallWorld world;
    std::unique_ptr<TForm7> page;
    String boxTitle, boxText;
};

TEST_F(Run, CurrentUserWithoutShortcuts) {
    world.Settings().SetCreateDesktopShortcut(false);
    world.Settings().SetCreateStartMenuShortcut(false);
    EXPECT_EQ(RunAnsweringBoxes(), 0);
    const String f = Folder();
    const String ini = world.LocalAppData() + L"\\Kelvara\\kelvara.ini";
    const std::vector<String> log = {L"SOFTWARENAME=Kelvara", L"SOFTWAREVERSION=1.0", L"INSTALLFORALLUSERS=False",
                                     L"INSTALLDIRECTORY=" + f, L"RESOURCE=" + f + L"\\kelvara.exe",
                                     L"RESOURCEINI=" + ini, L"RESOURCE=" + f + L"\\kelvara.chm",
                                     L"RESOURCE=" + f + L"\\uninstall.exe", L"FILE=kelvara.dat",
                                     L"REGKEYHOME=meonly;Software\\Kelvara", L"DIRECTORY=" + f};
    const std::vector<String> info = {log[0], log[1], log[2], log[3], log[9]};
    EXPECT_EQ(ReadBinaryFile(f + L"\\uninstall.dat"), ScrambledBytes(log));
    EXPECT_EQ(ReadBinaryFile(f + L"\\kelvara.dat"), ScrambledBytes(info));
    EXPECT_EQ(ReadRecord(f + L"\\uninstall.dat"), log);
    EXPECT_EQ(ReadRecord(f + L"\\kelvara.dat"), info);
    EXPECT_EQ(Memo(), (std::vector<String>{L"Saving file:" + f + L"\\kelvara.exe", L"Saving file:" + ini,
                                           L"Saving file:" + f + L"\\kelvara.chm",
                                           L"Saving file:" + f + L"\\uninstall.exe",
                                           L"This process has been successfully completed"}));
    EXPECT_EQ(page->LabelProgress->Text(), L"100% progress");
    EXPECT_EQ(page->pBar->Max(), 4);
    EXPECT_EQ(page->pBar->Value(), 4);
    EXPECT_EQ(world.Settings().GetLaunchPath(), f + L"\\kelvara.exe");
    EXPECT_TRUE(page->actionNext->Enabled());
    EXPECT_FALSE(FileExists(f + L"\\default.cer")) << "the server makes its user's own key";
}

TEST_F(Run, AllUsersWithBothShortcutChoices) {
    world.Settings().SetAllUsers(true);
    EXPECT_EQ(RunAnsweringBoxes(), 0);
    const String f = Folder();
    const String desktop = world.CommonDesktop() + L"\\Kelvara.lnk";
    const String program = world.CommonPrograms() + L"\\Kelvara.lnk";
    const String uninstall = world.CommonPrograms() + L"\\Uninstall Kelvara.lnk";
    const std::vector<String> log = {
        L"SOFTWARENAME=Kelvara", L"SOFTWAREVERSION=1.0", L"INSTALLFORALLUSERS=True", L"INSTALLDIRECTORY=" + f,
        L"RESOURCE=" + f + L"\\kelvara.exe", L"RESOURCEINI=" + world.LocalAppData() + L"\\Kelvara\\kelvara.ini",
        L"RESOURCE=" + f + L"\\kelvara.chm", L"RESOURCE=" + f + L"\\uninstall.exe", L"LNKFILE=" + desktop,
        L"LNKFILE=" + program, L"LNKFILE=" + uninstall, L"FILE=kelvara.dat",
        L"REGKEYHOME=allusers;Software\\Kelvara", L"DIRECTORY=" + f};
    EXPECT_EQ(ReadBinaryFile(f + L"\\uninstall.dat"), ScrambledBytes(log));
    EXPECT_EQ(ReadBinaryFile(f + L"\\kelvara.dat"), ScrambledBytes({log[0], log[1], log[2], log[3], log[12]}));
    EXPECT_EQ(page->pBar->Max(), 7);

    struct Link {
        String path, target;
    };
    for (const Link& link : {Link{desktop, f + L"\\kelvara.exe"}, Link{program, f + L"\\kelvara.exe"},
                             Link{uninstall, f + L"\\uninstall.exe"}}) {
        SCOPED_TRACE(Narrow(link.path));
        LinkInfo info = ReadShellLink(link.path);
        ASSERT_TRUE(info.loaded);
        EXPECT_EQ(info.target, link.target);
        EXPECT_EQ(info.arguments, L"");
        EXPECT_EQ(info.workingDirectory, f);
        EXPECT_EQ(info.description, L"Kelvara");
        EXPECT_EQ(info.iconFile, link.target);
        EXPECT_EQ(info.iconIndex, 0);
    }
    EXPECT_FALSE(FileExists(world.UserDesktop() + L"\\Kelvara.lnk"));
    // The key every user's server reads, made by the run.
    const HostCertificate key = ReadHostCertificate(f + L"\\default.cer");
    EXPECT_EQ(key.subject, L"CN=Kelvara");
    EXPECT_EQ(key.serialNumber, 7665602764LL);
}

// An all-users host key that cannot be made fails the program's item: its
// message, both records, the box naming the item, -1.
TEST_F(Run, AllUsersHostKeyThatCannotBeMadeFailsTheRun) {
    world.Settings().SetAllUsers(true);
    world.Settings().SetCreateDesktopShortcut(false);
    world.Settings().SetCreateStartMenuShortcut(false);
    const String key = Folder() + L"\\default.cer";
    TDirectory::CreateDirectory(key);
    EXPECT_EQ(RunAnsweringBoxes(), -1);
    const std::vector<String> memo = Memo();
    ASSERT_EQ(memo.size(), 2u);
    EXPECT_NE(memo[0].find(key), String::npos);
    EXPECT_EQ(memo[1], L"This process ends with errors");
    EXPECT_NE(boxText.find(L"Code:RESOURCE, error run installer for install Kelvara"), String::npos);
    const std::vector<String> log = ReadRecord(Folder() + L"\\uninstall.dat");
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[4], L"FILE=kelvara.dat");
    EXPECT_EQ(ReadRecord(Folder() + L"\\kelvara.dat").size(), 5u);
    EXPECT_FALSE(FileExists(Folder() + L"\\kelvara.exe")) << "a program without its key";
    EXPECT_FALSE(page->actionNext->Enabled());
}

TEST_F(Run, CurrentUserDesktopOnlyAndAFolderWithATrailingSeparator) {
    world.Settings().SetCreateStartMenuShortcut(false);
    const String f = Folder() + L"\\";
    world.Settings().SetInstallDirectory(f);
    EXPECT_EQ(RunAnsweringBoxes(), 0);
    const std::vector<String> log = ReadRecord(f + L"\\uninstall.dat");
    ASSERT_EQ(log.size(), 12u);
    EXPECT_EQ(log[3], L"INSTALLDIRECTORY=" + f);
    EXPECT_EQ(log[4], L"RESOURCE=" + f + L"\\kelvara.exe");
    EXPECT_EQ(log[8], L"LNKFILE=" + world.UserDesktop() + L"\\Kelvara.lnk");
    EXPECT_EQ(log[11], L"DIRECTORY=" + f);
    EXPECT_FALSE(FileExists(world.UserPrograms() + L"\\Kelvara.lnk"));
}

TEST_F(Run, FolderWhoseParentIsMissingStopsBeforeAnything) {
    const String f = world.Root() / L"no\\such\\Kelvara";
    world.Settings().SetInstallDirectory(f);
    EXPECT_EQ(RunAnsweringBoxes(), -1);
    EXPECT_EQ(Memo(), (std::vector<String>{L"Error creating directory " + f}));
    EXPECT_EQ(boxTitle, L"Kelvara");
    EXPECT_NE(boxText.find(L"Error creating directory " + f), String::npos);
    EXPECT_FALSE(DirectoryExists(f));
    EXPECT_FALSE(FileExists(world.LocalAppData() + L"\\Kelvara\\kelvara.ini"));
}

TEST_F(Run, FailedShortcutWritesTheRecordsAndEndsWithMinusOne) {
    world.Settings().SetCreateDesktopShortcut(false);
    RemoveDirectoryW(world.UserPrograms().c_str());
    EXPECT_EQ(RunAnsweringBoxes(), -1);
    const std::vector<String> log = ReadRecord(Folder() + L"\\uninstall.dat");
    ASSERT_EQ(log.size(), 11u);
    EXPECT_EQ(log[7], L"RESOURCE=" + Folder() + L"\\uninstall.exe");
    EXPECT_EQ(log[8], L"FILE=kelvara.dat");
    EXPECT_EQ(ReadRecord(Folder() + L"\\kelvara.dat").size(), 5u);
    EXPECT_EQ(Memo().back(), L"This process ends with errors");
    EXPECT_NE(boxText.find(L"Code:LNKFILE, error run installer for install Kelvara"), String::npos);
    EXPECT_EQ(world.Settings().GetLaunchPath(), L"");
    EXPECT_FALSE(page->actionNext->Enabled());
    // Progress stopped at the last item that succeeded.
    EXPECT_EQ(page->pBar->Value(), 4);
    EXPECT_EQ(page->LabelProgress->Text(), L"66% progress");
}

// A program file that cannot be replaced (here locked, as by the running
// server) fails its item: message, records, box, -1.
TEST_F(Run, LockedProgramFileFailsTheItem) {
    TDirectory::CreateDirectory(Folder());
    const String program = Folder() + L"\\kelvara.exe";
    WriteTextFile(program, "old");
    HANDLE lock = CreateFileW(program.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunAnsweringBoxes(), -1);
    CloseHandle(lock);
    EXPECT_EQ(ReadBinaryFile(program), "old");
    const std::vector<String> log = ReadRecord(Folder() + L"\\uninstall.dat");
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[4], L"FILE=kelvara.dat");
    EXPECT_EQ(ReadRecord(Folder() + L"\\kelvara.dat").size(), 5u);
    const std::vector<String> memo = Memo();
    ASSERT_EQ(memo.size(), 2u);
    EXPECT_NE(memo[0].find(program), String::npos);
    EXPECT_EQ(memo[1], L"This process ends with errors");
    EXPECT_NE(boxText.find(L"Code:RESOURCE, error run installer for install Kelvara"), String::npos);
    EXPECT_FALSE(page->actionNext->Enabled());
}

TEST_F(Run, RecordThatCannotBeWrittenEndsWithMinusOne) {
    world.Settings().SetCreateDesktopShortcut(false);
    world.Settings().SetCreateStartMenuShortcut(false);
    TDirectory::CreateDirectory(Folder() + L"\\uninstall.dat");
    EXPECT_EQ(RunAnsweringBoxes(), -1);
    const std::vector<String> memo = Memo();
    ASSERT_EQ(memo.size(), 6u);
    EXPECT_NE(memo[4].find(L"uninstall.dat"), String::npos);
    EXPECT_EQ(memo[5], L"This process ends with errors");
    EXPECT_NE(boxText.find(L"uninstall.dat"), String::npos);
    EXPECT_EQ(world.Settings().GetLaunchPath(), L"");
}

// A failed item whose records cannot be written either: both messages in
// the memo, and the box names the item.
TEST_F(Run, FailedItemAndRecordsKeepTheItemsBox) {
    TDirectory::CreateDirectory(Folder());
    const String program = Folder() + L"\\kelvara.exe";
    WriteTextFile(program, "old");
    TDirectory::CreateDirectory(Folder() + L"\\uninstall.dat");
    HANDLE lock = CreateFileW(program.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunAnsweringBoxes(), -1);
    CloseHandle(lock);
    const std::vector<String> memo = Memo();
    ASSERT_EQ(memo.size(), 3u);
    EXPECT_NE(memo[0].find(L"kelvara.exe"), String::npos);
    EXPECT_NE(memo[1].find(L"uninstall.dat"), String::npos);
    EXPECT_EQ(memo[2], L"This process ends with errors");
    EXPECT_NE(boxText.find(L"Code:RESOURCE, error run installer for install Kelvara"), String::npos);
}

// The install log of an earlier install into the folder, with a record of
// every kind; its program line in other letters than this run's.
std::vector<String> LayOutEarlierInstall(const InstallWorld& world) {
    const String f = world.InstallFolder();
    TDirectory::CreateDirectory(f);
    const std::vector<String> log = {L"SOFTWARENAME=Kelvara", L"SOFTWAREVERSION=0.9", L"INSTALLFORALLUSERS=False",
                                     L"INSTALLDIRECTORY=" + f, L"RESOURCE=" + f + L"\\KELVARA.EXE",
                                     L"RESOURCEINI=" + world.LocalAppData() + L"\\Kelvara\\kelvara.ini",
                                     L"RESOURCE=" + f + L"\\kelvara.chm", L"RESOURCE=" + f + L"\\uninstall.exe",
                                     L"TEXTFILE=" + f + L"\\notes.txt",
                                     L"LNKFILE=" + world.UserDesktop() + L"\\Kelvara.lnk",
                                     L"LNKFILE=" + world.UserPrograms() + L"\\Kelvara.lnk",
                                     L"LNKFILE=" + world.UserPrograms() + L"\\Uninstall Kelvara.lnk",
                                     L"REGKEYVALUE=meonly;Software\\Kelvara;Theme;dark", L"FILE=kelvara.dat",
                                     L"REGKEYHOME=meonly;Software\\Kelvara", L"DIRECTORY=" + f};
    WriteTextFile(f + L"\\uninstall.dat", ScrambledBytes(log));
    return log;
}

// A run that fails after an earlier install replaced some of its files:
// its log keeps every record of the earlier one it did not write again, so
// the uninstaller still removes what either install wrote.
TEST_F(Run, FailedReinstallKeepsTheEarlierRecords) {
    const std::vector<String> earlier = LayOutEarlierInstall(world);
    world.Settings().SetCreateDesktopShortcut(false);
    RemoveDirectoryW(world.UserPrograms().c_str());
    EXPECT_EQ(RunAnsweringBoxes(), -1);
    const String f = Folder();
    const std::vector<String> log = {L"SOFTWARENAME=Kelvara", L"SOFTWAREVERSION=1.0", L"INSTALLFORALLUSERS=False",
                                     L"INSTALLDIRECTORY=" + f, L"RESOURCE=" + f + L"\\kelvara.exe", earlier[5],
                                     L"RESOURCE=" + f + L"\\kelvara.chm", L"RESOURCE=" + f + L"\\uninstall.exe",
                                     earlier[8], earlier[9], earlier[10], earlier[11], earlier[12],
                                     L"FILE=kelvara.dat", L"REGKEYHOME=meonly;Software\\Kelvara", L"DIRECTORY=" + f};
    EXPECT_EQ(ReadRecord(f + L"\\uninstall.dat"), log);
    EXPECT_EQ(ReadRecord(f + L"\\kelvara.dat"), (std::vector<String>{log[0], log[1], log[2], log[3], log[14]}));
    EXPECT_NE(boxText.find(L"Code:LNKFILE, error run installer for install Kelvara"), String::npos);
}

// A run that succeeds lists what it wrote, nothing of an earlier install.
TEST_F(Run, SucceededReinstallWritesOnlyItsOwnRecords) {
    LayOutEarlierInstall(world);
    world.Settings().SetCreateDesktopShortcut(false);
    world.Settings().SetCreateStartMenuShortcut(false);
    EXPECT_EQ(RunAnsweringBoxes(), 0);
    const std::vector<String> log = ReadRecord(Folder() + L"\\uninstall.dat");
    ASSERT_EQ(log.size(), 11u);
    EXPECT_EQ(log[7], L"RESOURCE=" + Folder() + L"\\uninstall.exe");
    EXPECT_EQ(log[8], L"FILE=kelvara.dat");
}

// Lines whose saving throws what the test names, as a library error or
// memory running out would in the middle of an item.
class ThrowingLines : public TStringList {
public:
    explicit ThrowingLines(std::function<void()> thrower) : thrower_(std::move(thrower)) { Add(L"line"); }
    String Get(int) const override {
        thrower_();
        return String();
    }

private:
    std::function<void()> thrower_;
};

// Any thrown value fails its item like the framework's exception: its
// memo line, both records, the box naming the item, exit code -1.
TEST_F(Run, AnyThrownValueFailsTheItem) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        String line;
    };
    const Case cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, L"std::bad_alloc"},
        {"standard library error", [] { throw std::runtime_error("vector too long"); }, L"vector too long"},
        {"framework exception", [] { throw Exception(L"Cannot write"); }, L"Cannot write"},
        {"any other value", [] { throw 42; }, L"Unknown error"},
    };
    world.Settings().SetCreateDesktopShortcut(false);
    world.Settings().SetCreateStartMenuShortcut(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page = std::make_unique<TForm7>(nullptr);
        page->pTimer->SetEnabled(false);
        ThrowingLines lines(c.thrower);
        TTextFileItem item(&lines, L"notes.txt");
        struct Added {  // the item leaves the list with this pass
            TKeyedList* items;
            ~Added() { items->Delete(items->GetCount() - 1); }
        } added{world.Settings().GetItems()};
        added.items->Add(L"TEXTFILE", 0, &item);
        boxText.clear();
        EXPECT_EQ(RunAnsweringBoxes(), -1);
        const std::vector<String> memo = Memo();
        ASSERT_EQ(memo.size(), 6u);
        EXPECT_EQ(memo[4], c.line);
        EXPECT_EQ(memo[5], L"This process ends with errors");
        const std::vector<String> log = ReadRecord(Folder() + L"\\uninstall.dat");
        ASSERT_EQ(log.size(), 11u);
        EXPECT_EQ(log[7], L"RESOURCE=" + Folder() + L"\\uninstall.exe");
        EXPECT_EQ(log[8], L"FILE=kelvara.dat");
        EXPECT_EQ(ReadRecord(Folder() + L"\\kelvara.dat").size(), 5u);
        EXPECT_NE(boxText.find(L"Code:TEXTFILE, error run installer for install Kelvara"), String::npos);
        EXPECT_FALSE(page->actionNext->Enabled());
    }
}

// An all-users folder that is swapped, after page 4 checked it, for a link
// or for a folder other users may change, or that others may rename,
// receives nothing: the run stops before its first item, as for a folder it
// cannot create.
struct SwappedFolder {
    const char* name;
    std::function<bool(const String& folder, const String& elsewhere)> swap;
};

void PrintTo(const SwappedFolder& c, std::ostream* os) { *os << c.name; }

class AllUsersRun : public Run, public ::testing::WithParamInterface<SwappedFolder> {};

TEST_P(AllUsersRun, StopsAtAFolderSwappedAfterItWasChecked) {
    world.Settings().SetAllUsers(true);
    const String f = Folder();
    const String elsewhere = world.Root() / L"elsewhere";
    TDirectory::CreateDirectory(elsewhere);
    ASSERT_TRUE(GetParam().swap(f, elsewhere));
    EXPECT_EQ(RunAnsweringBoxes(), -1);
    EXPECT_EQ(Memo(), (std::vector<String>{L"Error creating directory " + f}));
    EXPECT_NE(boxText.find(L"Error creating directory " + f), String::npos);
    for (const wchar_t* name : {L"kelvara.exe", L"uninstall.exe", L"kelvara.chm", L"uninstall.dat", L"kelvara.dat"}) {
        EXPECT_FALSE(FileExists(elsewhere + L"\\" + name)) << Narrow(name);
        EXPECT_FALSE(FileExists(f + L"\\" + name)) << Narrow(name);
    }
    if (RunningUnderWine()) RunUnixShell("rm -f " + Quote(UnixPath(f)));  // a link: never followed
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, AllUsersRun,
    ::testing::Values(SwappedFolder{"ForALink",
                                    [](const String& folder, const String& elsewhere) {
                                        return MakeSymlink(folder, elsewhere, true);
                                    }},
                      SwappedFolder{"ForAFolderEveryoneMayChange",
                                    [](const String& folder, const String&) {
                                        TDirectory::CreateDirectory(folder);
                                        return GrantEveryoneFullControl(folder);
                                    }},
                      // Then others may rename the folder and put another in its place.
                      SwappedFolder{"ForAFolderInOneEveryoneMayChange",
                                    [](const String& folder, const String&) {
                                        TDirectory::CreateDirectory(folder);
                                        return GrantEveryoneFullControl(TPath::GetDirectoryName(folder));
                                    }}),
    [](const ::testing::TestParamInfo<SwappedFolder>& info) { return std::string(info.param.name); });

// Pressing Next between two items (the run lets messages through) must not
// open the finish page.
TEST_F(Run, NextIsHeldBackUntilTheRunHasSucceeded) {
    world.Settings().SetCreateDesktopShortcut(false);
    world.Settings().SetCreateStartMenuShortcut(false);
    int presses = 0;
    bool enabledDuringRun = false;
    TTimer presser(nullptr);
    presser.SetInterval(1);
    presser.SetOnTimer([&](TObject*) {
        if (!world.Settings().GetLaunchPath().empty()) return;
        ++presses;
        enabledDuringRun = enabledDuringRun || page->actionNext->Enabled();
        page->btnNext->Click();
    });
    const int shown = testseam::ModalFormsShown();
    EXPECT_EQ(RunAnsweringBoxes(), 0);
    presser.SetEnabled(false);
    EXPECT_GT(presses, 0);
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_EQ(testseam::ModalFormsShown(), shown);
    EXPECT_TRUE(page->actionNext->Enabled());
}

TEST_F(Run, PageTextsBeforeTheRun) {
    EXPECT_EQ(page->Caption(), L"Setup Kelvara 1.0");
    EXPECT_EQ(page->LabelInstalling->Text(), L"Installation process");
    EXPECT_EQ(page->LabelPleaseWait->Text(), L"Please wait while Kelvara is being installed on this computer.");
    EXPECT_EQ(page->LabelProgress->Text(), L"0");
    EXPECT_EQ(page->MemoLog->Lines()->Count(), 0);
    EXPECT_FALSE(page->actionNext->Enabled());
    EXPECT_EQ(page->pBar->StyleLookup(), L"progressbarstyle");
    EXPECT_EQ(page->pTimer->Interval(), 10u);
}

}  // namespace
