// The confirmation and removal windows, each test in a copy of this program
// inside an installation folder of its own: the windows read the log beside
// the program and end the process.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/forms.h"
#include "framework/ioutils.h"
#include "framework/process.h"
#include "framework/testseam.h"
#include "support/selfdelete.h"
#include "tests/common/folder_rights.h"
#include "tests/server/testutil.h"
#include "tests/uninstaller/logfixture.h"
#include "uninstaller/Unit1.h"
#include "uninstaller/Unit2.h"
#include "uninstaller/installlog.h"
#include "uninstaller/startup.h"
#include "uninstaller/uninstallersettings.h"

namespace {

using Lines = std::vector<String>;

// The folder the child runs in: program copy, log, and what the log names.
class InstallFolder {
public:
    // The product's folder under appdata must exist before Install writes the settings file into
    // it; the log names that file as Ini().
    InstallFolder() { TDirectory::CreateDirectory(AppData() + L"\\Kelvara"); }
    String Path() const { return temp_.Path(); }
    String operator/(const String& name) const { return temp_ / name; }
    String AppData() const { return temp_ / L"appdata"; }
    String Ini() const { return AppData() + L"\\Kelvara\\kelvara.ini"; }
    // The eleven lines of an install, with its files on disk.
    void Install(bool allUsers = false)
    {
        // The log records the folder, the settings file and the scope, so the child's removal and
        // scope checks read exactly what this writes.
        WriteLog(temp_ / L"uninstall.dat", InstallLogLines({Path(), Ini(), allUsers, {}}));
        // Each file the log names gets one byte of content, so the removal has real files to
        // delete and the parent can check which ones are gone.
        for (const String& file : {temp_ / L"kelvara.exe", Ini(), temp_ / L"kelvara.chm", temp_ / L"uninstall.exe",
                                   temp_ / L"kelvara.dat"})
            TFile::WriteAllBytes(file, "x", 1);
    }
    // Runs the child with no extra arguments, so its start-up takes the confirmation path.
    ChildResult Run() const { return RunCurrentTestInChild(Path(), AppData()); }

private:
    // The folder lives as long as this object, so everything the child touched can be checked
    // after Run returns.
    TempFolder temp_;
};

bool Has(const ChildResult& child, const std::string& line)
{
    // The appended newline means the text must end where a reported line ends: "BAR 0 1" does not
    // match "BAR 0 10 10".
    return child.output.find(line + "\n") != std::string::npos;
}

// In the child: the settings as the program's entry makes them, and every
// box reported and answered with its first button.
void StartChild()
{
    UninstallerSettings = new TUninstallerSettings(L"tarnwick uninstall", L"v1.0", GetModuleFolder() + L"\\uninstall.dat");
    testseam::SetDefaultFormHandler([](TForm& box) {
        ReportToParent("BOX " + Narrow(box.Caption()) + "|" + Narrow(LabelText(box)));
        box.Close();
    });
}

// The batch the reported start named ("" when none).
String StartedBatch(const ChildResult& child)
{
    // Finds the first reported start, as written by FailingStart.
    const std::string start = "START \"";
    auto at = child.output.find(start);
    if (at == std::string::npos) return String();
    // Starting at at + 6 keeps the opening quote, because the expected command below also begins
    // with one; a missing newline makes the length huge, and substr then takes the rest of the
    // output.
    std::string line = child.output.substr(at + 6, child.output.find('\n', at) - at - 6);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::string command = "\"" + Narrow(system) + "\\cmd.exe\" /d /s /c \"\"";
    // rfind(command, 0) is a prefix test, and the size check leaves room for the two closing
    // quotes that are stripped next.
    if (line.rfind(command, 0) != 0 || line.size() < command.size() + 2) return String();
    // For a line such as "X\cmd.exe" /d /s /c ""B.bat"", it removes the prefix and the final two
    // quotes, leaving B.bat.
    std::string batch = line.substr(command.size(), line.size() - command.size() - 2);
    return String(batch.begin(), batch.end());
}

String WindowsTemp()
{
    wchar_t windows[MAX_PATH] = {};
    // The Temp folder under the system's Windows folder, where the elevated removal is expected to
    // put its batch folder.
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    return String(windows) + L"\\Temp";
}

// Process starts fail, and the command line is reported.
testseam::CreateProcessFn FailingStart()
{
    // The signature matches CreateProcessW, so the seam can install it in place of the real call.
    return [](LPCWSTR, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR,
              LPSTARTUPINFOW, LPPROCESS_INFORMATION) {
        ReportToParent("START " + Narrow(commandLine));
        // Returning FALSE with a set error means no process ever starts; the removal then ends
        // with -1, which RemovalRun checks as its sign that the batch did not start.
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    };
}

// --- start-up ------------------------------------------------------------------
// Which window the program's start-up opens for a command line: the removal
// window only for "//admprivileges", exactly, in first place.
struct StartCase {
    const char* name;
    const wchar_t* before;  // the arguments before the test's filter
    const wchar_t* after;   // and after it
    // The name ReportMainWindow writes: "removal" or "confirmation".
    const char* window;
};

// Gives gtest the case name to print in failure output instead of raw field bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class UninstallerStart : public ::testing::TestWithParam<StartCase> {};

// A timer callback, so it runs only once RunUninstaller's message loop is pumping and the start-up
// has chosen its main form.
void CALLBACK ReportMainWindow(HWND, UINT, UINT_PTR, DWORD)
{
    TForm* main = Application->MainForm();
    // TForm2 is tested first; "none" is reported if the main form is neither window.
    const char* window = dynamic_cast<TForm2*>(main)   ? "removal"
                         : dynamic_cast<TForm1*>(main) ? "confirmation"
                                                       : "none";
    ReportToParent(std::string("WINDOW ") + window);
    // Ending here, with 0, keeps RunUninstaller from ever returning and keeps any window from
    // waiting for input.
    EndProcess(0);
}

TEST_P(UninstallerStart, OnlyTheExactOptionInFirstPlaceOpensTheRemovalWindow)
{
    const StartCase& c = GetParam();
    // The parent branch builds the folder and reads the child's report; the child, the same test
    // run again, takes the branch below.
    if (!InChildProcess()) {
        InstallFolder folder;
        folder.Install();
        // before and after place the option ahead of or behind the test's own filter argument,
        // which is how SecondPlace moves it out of first place.
        ChildResult child = RunCurrentTestInChild(folder.Path(), folder.AppData(), c.before, c.after);
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_TRUE(Has(child, std::string("WINDOW ") + c.window)) << child.output;
        return;
    }
    // A zero-delay timer with no window posts to this thread, so it fires on the first pass of the
    // program's message loop.
    SetTimer(nullptr, 0, 0, ReportMainWindow);
    RunUninstaller();
    // Reached only if the loop ended without the timer ending the process.
    ADD_FAILURE() << "the event loop ended";
}

// Only the lower-case option in first place expects the removal window; case changes, second place
// and no option all expect the confirmation window.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, UninstallerStart,
    ::testing::Values(StartCase{"Exact", L"//admprivileges", L"", "removal"},
                      StartCase{"UpperCase", L"//ADMPRIVILEGES", L"", "confirmation"},
                      StartCase{"MixedCase", L"//AdmPrivileges", L"", "confirmation"},
                      StartCase{"SecondPlace", L"", L"//admprivileges", "confirmation"},
                      StartCase{"None", L"", L"", "confirmation"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The removal instance of an all-users install, and any removal instance
// that runs elevated, first asks whether other users may change its own
// folder; if they may, it removes nothing. The log, inside that folder, does
// not decide it for an elevated one.
struct ElevatedCase {
    const char* name;
    bool allUsers;         // what the log says
    bool elevated;         // what the token says
    bool othersMayChange;  // Everyone may change the installation folder
    // Whether the child should show the refusal box and leave every file in place.
    bool refused;
};

void PrintTo(const ElevatedCase& c, std::ostream* os) { *os << c.name; }

class RemovalStart : public ::testing::TestWithParam<ElevatedCase> {};

TEST_P(RemovalStart, RemovesNothingFromAFolderOthersMayChange)
{
    const ElevatedCase& c = GetParam();
    if (!InChildProcess()) {
        InstallFolder folder;
        folder.Install(c.allUsers);
        if (c.othersMayChange) {
            // Gives Everyone full control of the installation folder itself, the condition the
            // refusal looks for.
            ASSERT_TRUE(GrantEveryoneFullControl(folder.Path()));
        }
        // The option goes first so start-up takes the removal path, where the folder check is
        // made.
        ChildResult child = RunCurrentTestInChild(folder.Path(), folder.AppData(), L"//admprivileges", L"");
        if (c.refused) {
            // A refusal ends with -1 before the removal window becomes the main form, and the
            // program and settings files stay on disk.
            EXPECT_EQ(child.exitCode, -1) << child.output;
            EXPECT_TRUE(Has(child, "BOX Kelvara uninstaller|The directory: " + Narrow(folder.Path()) +
                                       " can be changed by other users of this computer, so nothing was removed."))
                << child.output;
            EXPECT_FALSE(Has(child, "WINDOW removal")) << child.output;
            EXPECT_TRUE(FileExists(folder / L"kelvara.exe"));
            EXPECT_TRUE(FileExists(folder.Ini()));
        } else {
            EXPECT_EQ(child.exitCode, 0) << child.output;
            EXPECT_TRUE(Has(child, "WINDOW removal")) << child.output;
            // When not refused, no box of any kind may appear.
            EXPECT_EQ(child.output.find("BOX"), std::string::npos) << child.output;
        }
        return;
    }
    // Overrides what the token check reports, so elevation is decided per case rather than by how
    // the test runs.
    testseam::SetElevated(c.elevated ? 1 : 0);
    // Only StartChild's box handler, not its settings: the settings come from the program's own
    // start-up in RunUninstaller.
    testseam::SetDefaultFormHandler([](TForm& box) {
        ReportToParent("BOX " + Narrow(box.Caption()) + "|" + Narrow(LabelText(box)));
        box.Close();
    });
    SetTimer(nullptr, 0, 0, ReportMainWindow);
    RunUninstaller();
    ADD_FAILURE() << "the event loop ended";
}

// The last case is refused nowhere even though others may change the folder: without elevation and
// with a current-user log, the check is not made.
INSTANTIATE_TEST_SUITE_P(
    Folders, RemovalStart,
    ::testing::Values(ElevatedCase{"AllUsersOthersMayChangeIt", true, true, true, true},
                      ElevatedCase{"AllUsersOnlyAdministratorsMay", true, true, false, false},
                      ElevatedCase{"CurrentUserLogElevatedOthersMayChangeIt", false, true, true, true},
                      ElevatedCase{"CurrentUserLogElevatedOnlyAdministratorsMay", false, true, false, false},
                      ElevatedCase{"CurrentUserNotElevated", false, false, true, false}),
    [](const ::testing::TestParamInfo<ElevatedCase>& info) { return std::string(info.param.name); });

// --- confirmation window -----------------------------------------------------

// Yes starts the removal instance, elevated only for an all-users install:
// everything a current-user install wrote is its user's.
struct ScopeCase {
    const char* name;
    bool allUsers;
    // The ShellExecute verb expected for the restart: "open" for a current-user install, "runas"
    // for an all-users one.
    const char* verb;
};

void PrintTo(const ScopeCase& c, std::ostream* os) { *os << c.name; }

class ConfirmationRelaunch : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(ConfirmationRelaunch, NamesTheProductFocusesExitAndRestartsOnYes)
{
    if (!InChildProcess()) {
        InstallFolder folder;
        folder.Install(GetParam().allUsers);
        // Runs with no arguments, so the child starts in the confirmation window.
        ChildResult child = folder.Run();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_TRUE(Has(child, "FOCUS btnExit")) << child.output;
        EXPECT_TRUE(Has(child, "ASKED tarnwick uninstall| Are you sure you want to completely remove Kelvara version 1.0 "
                               "and all of its components?"))
            << child.output;
        EXPECT_TRUE(Has(child, "STILL OPEN")) << child.output;
        // The restart runs this same program with "//admprivileges" and show command 1, and passes
        // no working directory, since no "|dir" is added.
        EXPECT_TRUE(Has(child, std::string("RUN ") + GetParam().verb + "|" + Narrow(folder / L"uninstaller_tests.exe") +
                                   "|//admprivileges|1"))
            << child.output;
        EXPECT_TRUE(FileExists(folder / L"kelvara.exe")) << "the first instance removes nothing";
        return;
    }
    StartChild();
    // Replaces ShellExecute for the child; 42 is above 32, which ShellExecute uses to mean
    // success.
    testseam::ScopedShellExecute shell([](HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                          INT show) {
        ReportToParent("RUN " + Narrow(verb) + "|" + Narrow(file) + "|" + Narrow(parameters) + "|" +
                       std::to_string(show) + (directory ? "|dir" : ""));
        return reinterpret_cast<HINSTANCE>(42);
    });
    auto* form = new TForm1(Application);
    EXPECT_EQ(form->Caption(), L"Kelvara uninstaller");
    EXPECT_EQ(form->LabelMessage->Text(),
              L"Click on [Uninstall] button to completely remove the Kelvara version 1.0 and delete all its components "
              L"from this operating system.");
    // The window's client area is checked at exact sizes, 364 by 155.
    EXPECT_EQ(form->ClientWidth(), 364);
    EXPECT_EQ(form->ClientHeight(), 155);
    // Runs when ShowModal below shows the window; each handler pushed inside it answers the next
    // box to appear.
    testseam::PushFormHandler([](TForm& window) {
        auto& form = static_cast<TForm1&>(window);
        if (form.btnExit->IsFocused()) ReportToParent("FOCUS btnExit");
        // The first Uninstall click is answered No, and the window must stay open afterwards.
        testseam::PushFormHandler([](TForm& box) {
            ReportToParent("ASKED " + Narrow(box.Caption()) + "|" + Narrow(LabelText(box)));
            ClickButton(box, L"pBtnNo");
        });
        form.btnUnInstall->Click();
        ReportToParent("STILL OPEN");
        // Yes closes the window, and closing it ends the process with 0.
        testseam::PushFormHandler([](TForm& box) { ClickButton(box, L"pBtnYes"); });
        // The second click is answered Yes, which starts the restart through the shell hook and
        // ends the process with 0.
        form.btnUnInstall->Click();
    });
    // Never returns: the handler's second click ends the process during the modal loop.
    form->ShowModal();
    ADD_FAILURE() << "the process should have ended";
}

INSTANTIATE_TEST_SUITE_P(Scopes, ConfirmationRelaunch,
                         ::testing::Values(ScopeCase{"CurrentUser", false, "open"},
                                           ScopeCase{"AllUsers", true, "runas"}),
                         [](const ::testing::TestParamInfo<ScopeCase>& info) { return std::string(info.param.name); });

TEST(ConfirmationWindow, FailedRestartIsReportedAndEndsWithMinusOne)
{
    if (!InChildProcess()) {
        InstallFolder folder;
        folder.Install();
        ChildResult child = folder.Run();
        EXPECT_EQ(child.exitCode, -1) << child.output;
        EXPECT_TRUE(Has(child, "BOX tarnwick uninstall| Error executing tarnwick uninstall for uninstall Kelvara version "
                               "1.0!"))
            << child.output;
        return;
    }
    StartChild();
    testseam::ScopedShellExecute shell(
        [](HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT) { return reinterpret_cast<HINSTANCE>(5); });
    auto* form = new TForm1(Application);
    testseam::PushFormHandler([](TForm& window) {
        testseam::PushFormHandler([](TForm& box) { ClickButton(box, L"pBtnYes"); });
        // A single click, answered Yes, reaches the failed restart directly.
        static_cast<TForm1&>(window).btnUnInstall->Click();
    });
    form->ShowModal();
    ADD_FAILURE() << "the process should have ended";
}

TEST(ConfirmationWindow, LogGoneWhenTheWindowOpensEndsWithMinusOne)
{
    if (!InChildProcess()) {
        InstallFolder folder;
        folder.Install();
        ChildResult child = folder.Run();
        EXPECT_EQ(child.exitCode, -1) << child.output;
        EXPECT_TRUE(Has(child, "BOX Kelvara uninstaller|The file " + Narrow(folder / L"uninstall.dat") + " not exists"))
            << child.output;
        return;
    }
    StartChild();
    // The log is deleted after the settings point at it but before the window exists, so the
    // window's own check finds it missing.
    TFile::Delete(GetModuleFolder() + L"\\uninstall.dat");
    // Constructing the window is enough: its box is shown and the process ends with -1 before this
    // returns.
    new TForm1(Application);
    ADD_FAILURE() << "the process should have ended";
}

// --- removal window ------------------------------------------------------------

// Shows the window and handles messages until the removal has run.
TForm2* RunRemoval()
{
    // Showing the window starts the removal; messages are handled until the log reports it
    // finished.
    auto* form = new TForm2(Application);
    form->Show();
    TInstallLog* log = UninstallerSettings->GetLog();
    // At most 500 rounds of 10 ms, about five seconds; the form is returned even if the log never
    // finishes.
    for (int i = 0; i < 500 && !log->GetFinished(); ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
    return form;
}

// One reported line per field, in a fixed order, memo lines last and the finished state after
// them, which the parent's checks rely on.
void ReportWindow(TForm2& form)
{
    ReportToParent("CAPTION " + Narrow(form.Caption()));
    ReportToParent("LABEL " + Narrow(form.LabelPorcentageBar->Text()));
    ReportToParent("BAR " + std::to_string(static_cast<int>(form.pBar->Min())) + " " +
                   std::to_string(static_cast<int>(form.pBar->Max())) + " " +
                   std::to_string(static_cast<int>(form.pBar->Value())));
    for (const String& line : MemoLines(*form.MemoInfo)) ReportToParent("MEMO " + Narrow(line));
    ReportToParent(UninstallerSettings->GetLog()->GetFinished() ? "FINISHED" : "NOT FINISHED");
}

// The expected texts fit index * 100 / (count - 1) rounded down, with a count of one giving 100: 2
// of 7 is 200 / 6, so 33.
TEST(RemovalWindow, ProgressLabelText)
{
    struct Case {
        int index, count;
        const wchar_t* text;
    } cases[] = {{0, 11, L"0% progress"}, {1, 11, L"10% progress"}, {5, 11, L"50% progress"}, {9, 11, L"90% progress"},
                 {10, 11, L"100% progress"}, {0, 1, L"100% progress"}, {1, 3, L"50% progress"}, {2, 7, L"33% progress"}};
    for (const Case& c : cases) EXPECT_EQ(ProgressText(c.index, c.count), c.text) << c.index << "/" << c.count;
}

struct RunCase {
    const char* name;
    // 0 means an empty log, 1 a single relative file record that does not exist, and 11 a full
    // install.
    int records;  // 0, 1 or 11
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RemovalRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(RemovalRun, RemovesRecordByRecordThenExitStartsTheBatch)
{
    const int records = GetParam().records;
    if (!InChildProcess()) {
        InstallFolder folder;
        // The single record names a file relative to nothing the log resolves, so the memo reports
        // it as not existing.
        if (records == 11) folder.Install();
        else if (records == 1) WriteLog(folder / L"uninstall.dat", {L"FILE=kelvara.dat"});
        else WriteTextFile(folder / L"uninstall.dat", "");
        // Auto-start was ticked: the server's Run value names the installed program.
        ScopedRunValue autoStart(HKEY_CURRENT_USER, folder / L"kelvara.exe");
        // Every case writes the Run value, but only the full install's log holds the record that
        // removes it.
        ChildResult child = folder.Run();
        // -1 comes from FailingStart refusing the batch's start, which shows the removal got that
        // far.
        EXPECT_EQ(child.exitCode, -1) << "the batch did not start\n" << child.output;
        EXPECT_TRUE(Has(child, "FINISHED")) << child.output;
        // The Run value is gone only after the eleven-record install, whose memo reports the
        // startup data removed.
        EXPECT_EQ(RunData(HKEY_CURRENT_USER).has_value(), records != 11);
        // With no records the label keeps its design-time text, because no progress was ever
        // shown.
        const std::string last = records == 0 ? "LabelPorcentageBar" : "100% progress";
        EXPECT_TRUE(Has(child, "LABEL " + last)) << child.output;
        // With no records the bar stays at -1 -1 -1; with n it ends at 0, n - 1, n - 1: eleven
        // gives "BAR 0 10 10" and one gives "BAR 0 0 0".
        const std::string bar = records == 0 ? "BAR -1 -1 -1" : "BAR 0 " + std::to_string(records - 1) + " " +
                                                                    std::to_string(records - 1);
        EXPECT_TRUE(Has(child, bar)) << child.output;
        Lines memo;
        if (records == 11) {
            EXPECT_TRUE(Has(child, "CAPTION Kelvara uninstaller")) << child.output;
            const String f = folder.Path();
            // uninstall.exe is left for the batch, and the folder stays because it still holds the
            // running test program.
            memo = {L"File deleted: " + f + L"\\kelvara.exe",
                    L"File deleted: " + folder.Ini(),
                    L"File deleted: " + f + L"\\kelvara.chm",
                    L"The file " + f + L"\\uninstall.exe will be deleted when you exit this uninstaller",
                    L"File deleted: kelvara.dat",
                    L"The directory " + f + L" cannot removed",
                    L"The startup configuration data has been removed"};
            EXPECT_FALSE(FileExists(f + L"\\kelvara.exe"));
            EXPECT_FALSE(FileExists(folder.Ini()));
            // Still present, since only the batch deletes the uninstaller.
            EXPECT_TRUE(FileExists(f + L"\\uninstall.exe"));
        } else if (records == 1) {
            memo = {L"The file not exists: kelvara.dat"};
        }
        // Every run ends with this line, even with no records.
        memo.push_back(L"The uninstallation process has ended");
        std::string memoText;
        for (const String& line : memo) memoText += "MEMO " + Narrow(line) + "\n";
        // The expected lines must appear in this order directly before FINISHED, so they are the
        // memo's final lines.
        EXPECT_NE(child.output.find(memoText + "FINISHED\n"), std::string::npos) << child.output;
        // The system's command processor starts the batch, which lies in a
        // new folder of its own under the system's Temp folder (the child
        // runs with administrator rights). It names the uninstaller and its
        // log; the installation folder holds this test program, so it is not
        // removed.
        const String batchPath = StartedBatch(child);
        // Stops here so the path calls below never run on an empty string.
        ASSERT_FALSE(batchPath.empty()) << child.output;
        const String batchFolder = TPath::GetDirectoryName(batchPath);
        EXPECT_EQ(TPath::GetDirectoryName(batchFolder), WindowsTemp()) << child.output;
        // The batch's own folder is named with the prefix selfbat-.
        EXPECT_EQ(TPath::GetFileName(batchFolder).substr(0, 8), L"selfbat-") << child.output;
        std::string batch = ReadBinaryFile(batchPath);
        // The batch never ran, so the test removes it and its folder itself.
        TFile::Delete(batchPath);
        RemoveDirectoryW(batchFolder.c_str());
        EXPECT_NE(batch.find("del /f /q \"" + Narrow(folder / L"uninstall.exe") + "\""), std::string::npos) << batch;
        EXPECT_NE(batch.find("del /f /q \"" + Narrow(folder / L"uninstall.dat") + "\""), std::string::npos) << batch;
        // No quoted occurrence of the installation folder's path, so the batch never removes that
        // folder.
        EXPECT_EQ(batch.find(Narrow(folder.Path()) + "\""), std::string::npos) << batch;
        // The batch's last step deletes itself and then its own folder, both on one line.
        EXPECT_NE(batch.find("del /f /q \"" + Narrow(batchPath) + "\" & rmdir \"" + Narrow(batchFolder) + "\"\r\n"),
                  std::string::npos)
            << batch;
        EXPECT_FALSE(FileExists(folder / L"selfbat.bat"));
        // Exit ends the process, so the line after the click is never reported.
        EXPECT_FALSE(Has(child, "ENDED")) << child.output;
        return;
    }
    StartChild();
    // Elevated, which is why the batch is expected under the system Temp folder.
    testseam::ScopedElevation elevated(true);
    testseam::ScopedCreateProcess start(FailingStart());
    TForm2* form = RunRemoval();
    ReportWindow(*form);
    form->btnExit->Click();
    ReportToParent("ENDED");
}

INSTANTIATE_TEST_SUITE_P(Records, RemovalRun,
                         ::testing::Values(RunCase{"None", 0}, RunCase{"One", 1}, RunCase{"Eleven", 11}),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Exit in the middle of the run ends at once: the later records stay and no
// batch starts.
TEST(RemovalWindow, ExitDuringTheRunLeavesTheRestAndStartsNoBatch)
{
    if (!InChildProcess()) {
        InstallFolder folder;
        folder.Install();
        ChildResult child = folder.Run();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_TRUE(Has(child, "EXIT AFTER File deleted: " + Narrow(folder / L"kelvara.exe"))) << child.output;
        EXPECT_FALSE(FileExists(folder / L"kelvara.exe"));
        EXPECT_TRUE(FileExists(folder / L"kelvara.chm"));
        EXPECT_TRUE(FileExists(folder / L"kelvara.dat"));
        EXPECT_FALSE(FileExists(folder / L"selfbat.bat"));
        EXPECT_FALSE(Has(child, "START")) << child.output;
        return;
    }
    StartChild();
    testseam::ScopedCreateProcess start(FailingStart());
    // Static so that the captureless timer callback can reach the window.
    static TForm2* form = nullptr;
    form = new TForm2(Application);
    // Runs inside the removal's own message handling.
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        // Waits until at least one record has been removed before pressing Exit.
        if (form->MemoInfo->Lines()->Count() == 0) return;
        ReportToParent("EXIT AFTER " + Narrow((*form->MemoInfo->Lines())[0]));
        // Exit after the first record ends the process with 0, so the remaining files stay and no
        // batch is started.
        form->btnExit->Click();
    });
    form->Show();
    // About five seconds of message handling; the timer should end the process well before this
    // finishes.
    for (int i = 0; i < 500; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
    ADD_FAILURE() << "the process should have ended";
}

TEST(RemovalWindow, LogGoneAtTheRunShowsTheBoxAndExitRemovesNothing)
{
    if (!InChildProcess()) {
        InstallFolder folder;
        folder.Install();
        ChildResult child = folder.Run();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_TRUE(Has(child, "BOX tarnwick uninstall|The file " + Narrow(folder / L"uninstall.dat") + " not exists"))
            << child.output;
        EXPECT_TRUE(Has(child, "NOT FINISHED")) << child.output;
        EXPECT_TRUE(FileExists(folder / L"kelvara.exe"));
        EXPECT_FALSE(Has(child, "START")) << child.output;
        return;
    }
    StartChild();
    testseam::ScopedCreateProcess start(FailingStart());
    // The log is deleted before the window is made, so the removal finds it gone only when the run
    // starts.
    TFile::Delete(GetModuleFolder() + L"\\uninstall.dat");
    auto* form = new TForm2(Application);
    form->Show();
    // Waits at most about one second for the missing-log box, which the default handler reports
    // and closes.
    for (int i = 0; i < 100 && testseam::ModalFormsShown() == 0; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
    // The report must say NOT FINISHED, because the run stopped at the missing log.
    ReportWindow(*form);
    // Exit here ends with 0 and starts nothing, because nothing was removed.
    form->btnExit->Click();
    ADD_FAILURE() << "the process should have ended";
}

// The close box after the run is Exit; a batch file that cannot be written
// (without administrator rights, in a temporary folder that is gone) ends
// with -1 and no message.
TEST(RemovalWindow, CloseBoxWithAnUnwritableBatchEndsWithMinusOneSilently)
{
    if (!InChildProcess()) {
        InstallFolder folder;
        folder.Install();
        ChildResult child = folder.Run();
        EXPECT_EQ(child.exitCode, -1) << child.output;
        EXPECT_TRUE(Has(child, "FINISHED")) << child.output;
        EXPECT_EQ(child.output.find("BOX"), std::string::npos) << child.output;
        EXPECT_FALSE(Has(child, "START")) << child.output;
        return;
    }
    StartChild();
    // Not elevated, so the batch is written to the user's temporary folder rather than the system
    // one.
    testseam::ScopedElevation elevated(false);
    const String gone = GetModuleFolder() + L"\\gone";
    // Both variables point at a folder that does not exist, since the temporary path is taken from
    // TMP first and then TEMP.
    SetEnvironmentVariableW(L"TMP", gone.c_str());
    SetEnvironmentVariableW(L"TEMP", gone.c_str());
    testseam::ScopedCreateProcess start(FailingStart());
    TForm2* form = RunRemoval();
    ReportWindow(*form);
    // The close box must behave as Exit: it tries to write the batch, fails, and ends with -1
    // without a box.
    testseam::PressCloseBox(*form);
    // Handles messages until the close takes effect and ends the process.
    for (int i = 0; i < 500; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
    ADD_FAILURE() << "the process should have ended";
}

}  // namespace
