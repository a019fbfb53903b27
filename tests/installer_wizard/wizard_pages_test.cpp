// One page at a time, each in a copy of this program: every way of leaving
// pages 1 to 6 with its exit code, page 1's all-users start through the
// shell, and Finish with and without the program, elevated, not, or with a
// token that cannot be read.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/ioutils.h"
#include "installer/Unit1.h"
#include "installer/Unit2.h"
#include "installer/Unit3.h"
#include "installer/Unit4.h"
#include "installer/Unit5.h"
#include "installer/Unit7.h"
#include "framework/process.h"
#include "installer/installsettings.h"
#include "tests/installer_wizard/wizard_support.h"

namespace {

using Reports = std::map<std::string, std::string>;

// --- leaving pages 1 to 6 --------------------------------------------------
struct LeaveCase {
    // Name used for the test and for gtest's printing of the parameter.
    const char* name;
    // Builds the page inside the child. The factory is called only there.
    std::function<TForm*()> open;
    // Queued as a form handler; it leaves the page once the page is shown.
    std::function<void(TForm&)> leave;
};

// Gives gtest the case name instead of a byte dump of the struct.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

template <class TPage>
std::function<TForm*()> Page() {
    return [] { return new TPage(Application); };
}

template <class TPage>
std::function<void(TForm&)> ClickExit() {
    // The reference dynamic_cast throws std::bad_cast if the page is not of type TPage.
    return [](TForm& form) { dynamic_cast<TPage&>(form).btnExit->Click(); };
}

std::function<void(TForm&)> PressClose() {
    return [](TForm& form) { testseam::PressCloseBox(form); };
}

class LeavingAPage : public ::testing::TestWithParam<LeaveCase> {};

// Exit or the close box must end the whole process with 0 from inside ShowModal. So "returned" is
// never reported, and no install folder exists afterwards.
TEST_P(LeavingAPage, EndsTheInstallerWithExitCodeZeroAndWritesNothing) {
    if (!InChildProcess()) {
        WizardFolder folder;
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_EQ(folder.Reports.count("returned"), 0u) << child.output;
        EXPECT_FALSE(DirectoryExists(folder / L"localappdata\\Kelvara"));
        return;
    }
    StartChildInstaller();
    const LeaveCase& c = GetParam();
    TForm* page = c.open();
    testseam::PushFormHandler(c.leave);
    page->ShowModal();
    // Only a page that was left by Back may return here.
    Report("returned", true);
}

// Twelve cases: each of pages 1 to 6, left once by Exit and once by the close box.
INSTANTIATE_TEST_SUITE_P(
    Pages, LeavingAPage,
    ::testing::Values(LeaveCase{"Page1Exit", Page<TForm1>(), ClickExit<TForm1>()},
                      LeaveCase{"Page1Close", Page<TForm1>(), PressClose()},
                      LeaveCase{"Page2Exit", Page<TForm2>(), ClickExit<TForm2>()},
                      LeaveCase{"Page2Close", Page<TForm2>(), PressClose()},
                      LeaveCase{"Page3Exit", Page<TForm3>(), ClickExit<TForm3>()},
                      LeaveCase{"Page3Close", Page<TForm3>(), PressClose()},
                      LeaveCase{"Page4Exit", Page<TForm4>(), ClickExit<TForm4>()},
                      LeaveCase{"Page4Close", Page<TForm4>(), PressClose()},
                      LeaveCase{"Page5Exit", Page<TForm5>(), ClickExit<TForm5>()},
                      LeaveCase{"Page5Close", Page<TForm5>(), PressClose()},
                      LeaveCase{"Page6Exit", Page<TForm6>(), ClickExit<TForm6>()},
                      LeaveCase{"Page6Close", Page<TForm6>(), PressClose()}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// --- page 1: all users through the shell ------------------------------------
struct ShellCall {
    String verb, file, parameters;
    int show = 0;
};

testseam::ShellExecuteFn RecordingShell(HINSTANCE result) {
    // Records verb|file|parameters|show, with null arguments written as empty, and returns the
    // result the test chose. ShellExecute treats values above 32 as success.
    return [result](HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR, INT show) {
        Report("shell", String(verb ? verb : L"") + L"|" + (file ? file : L"") + L"|" +
                            (parameters ? parameters : L"") + L"|" + std::to_wstring(show));
        return result;
    };
}

TEST(InstallModePage, AllUsersStartsTheInstallerElevatedAndEnds) {
    if (!InChildProcess()) {
        WizardFolder folder;
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_EQ(folder.Reports.count("returned"), 0u) << "page 1 stayed after the elevated copy started";
        // The child must relaunch itself with the runas verb, the //allusers argument and show 1
        // (SW_SHOWNORMAL).
        EXPECT_EQ(folder.Reports["shell"], "runas|" + folder.Reports["self"] + "|//allusers|1");
        // The program's full path, however the command line named it.
        EXPECT_EQ(folder.Reports["self"].find(":\\"), 1u) << folder.Reports["self"];
        return;
    }
    StartChildInstaller();
    testseam::ScopedShellExecute shell(RecordingShell(reinterpret_cast<HINSTANCE>(42)));
    Report("self", ParamStr(0));
    Form1 = new TForm1(Application);
    Application->SetMainForm(Form1);
    Form1->Show();
    Form1->actionInstallForAllUsers->Execute();
    // Lets any queued messages run. If page 1 has not ended the process by then, "returned" is
    // reported and the parent fails.
    Application->ProcessMessages();
    Report("returned", true);
}

TEST(InstallModePage, DeclinedElevationShowsTheShellBoxAndThePageStays) {
    if (!InChildProcess()) {
        WizardFolder folder;
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_EQ(folder.Reports["box"], "Shellexecute error runas " + folder.Reports["self"]);
        EXPECT_EQ(folder.Reports["visible"], "1");
        EXPECT_EQ(folder.Reports["allusers"], "0");
        return;
    }
    StartChildInstaller();
    // ERROR_CANCELLED arrives from ShellExecute as SE_ERR_ACCESSDENIED.
    testseam::ScopedShellExecute shell(RecordingShell(reinterpret_cast<HINSTANCE>(SE_ERR_ACCESSDENIED)));
    Report("self", ParamStr(0));
    Form1 = new TForm1(Application);
    Application->SetMainForm(Form1);
    Form1->Show();
    // Answered before Execute, because the box is modal inside Execute.
    AnswerBox("box", L"&Ok");
    Form1->actionInstallForAllUsers->Execute();
    // After the declined elevation, page 1 must still be visible and all-users must still be off.
    // Exit then ends the process with 0.
    Report("visible", Form1->Visible());
    Report("allusers", InstallSettings->GetAllUsers());
    Form1->btnExit->Click();
}

// The two big buttons share the layout's 72 points: 4 + 32 above, 32 + 4 below.
TEST(InstallModePage, ModeButtonsAreLaidOutAsDesigned) {
    if (!InChildProcess()) {
        WizardFolder folder;
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_EQ(folder.Reports["upper"], "4,32");
        EXPECT_EQ(folder.Reports["lower"], "36,32");
        return;
    }
    StartChildInstaller();
    Form1 = new TForm1(Application);
    // Each button reports its top and height; the layout comment above gives 4 and 32 for the
    // upper button, 36 and 32 for the lower one.
    for (auto [key, button] : {std::pair{"upper", Form1->xvButton1}, std::pair{"lower", Form1->xvButton2}}) {
        const TRect bounds = button->BoundsRect();
        Report(key, std::to_wstring(bounds.Top) + L"," + std::to_wstring(bounds.Bottom - bounds.Top));
    }
}

// --- page 3 by keys ---------------------------------------------------------------
void PressAlt(TForm& form, wchar_t letter) { PostMessageW(form.WindowHandle(), WM_SYSCHAR, letter, 1 << 29); }

// "&Next" and "I do &not accept the agreement" share N: after Alt+A accepts,
// Alt+N twice only moves the focus (to the second, then to Next), so the
// agreement is never declined; Alt+B, a letter of Back alone, presses Back.
TEST(AgreementPage, SharedAccessKeyMovesTheFocusAndNeverDeclines) {
    if (!InChildProcess()) {
        WizardFolder folder;
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        const Reports& r = folder.Reports;
        EXPECT_EQ(r.at("first.n.focus.decline"), "1");
        EXPECT_EQ(r.at("second.n.focus.next"), "1");
        EXPECT_EQ(r.at("accepted"), "1");
        EXPECT_EQ(r.at("next.enabled"), "1");
        EXPECT_EQ(r.at("stored.by.back"), "1");
        return;
    }
    StartChildInstaller();
    auto* page = new TForm3(Application);
    testseam::PushFormHandler([page](TForm& form) {
        PressAlt(form, L'a');
        PressAlt(form, L'n');
        // Each Later runs after the key posted before it has been handled, so the focus is read
        // only after each Alt+N.
        Later([page, &form] {
            Report("first.n.focus.decline", page->rbIDoNotAccept->IsFocused());
            PressAlt(form, L'n');
            Later([page, &form] {
                Report("second.n.focus.next", page->btnNext->IsFocused());
                Report("accepted", page->rbIAccept->IsChecked() && !page->rbIDoNotAccept->IsChecked());
                Report("next.enabled", page->btnNext->Enabled());
                PressAlt(form, L'b');
            });
        });
    });
    page->ShowModal();
    // Back ends ShowModal, and the accepted agreement must have been stored by then.
    Report("stored.by.back", InstallSettings->GetAgreementAccepted());
}

// --- page 4: an existing folder, and Back --------------------------------------------
struct ExistingCase {
    const char* name;
    const wchar_t* answer;
    bool goesOn;
};

void PrintTo(const ExistingCase& c, std::ostream* os) { *os << c.name; }

class FolderPageExisting : public ::testing::TestWithParam<ExistingCase> {};

// The default current-user folder is created beforehand. On Yes, page 5 opens and sees the
// existing folder stored. On No, page 4 stays and the stored directory is the one the expectation
// names.
TEST_P(FolderPageExisting, AsksAndUsesTheFolderOnlyOnYes) {
    const ExistingCase& c = GetParam();
    if (!InChildProcess()) {
        WizardFolder folder;
        const String existing = folder / L"localappdata\\Kelvara";
        CreateDirectoryW(existing.c_str(), nullptr);
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        const Reports& r = folder.Reports;
        EXPECT_EQ(r.at("box"), "The directory: " + Narrow(existing) +
                                   " already exists. Do you want to use that folder to install this software?");
        EXPECT_EQ(r.count("page5"), c.goesOn ? 1u : 0u);
        EXPECT_EQ(r.at("stored"), Narrow(c.goesOn ? existing : folder / L"programs\\Kelvara"));
        return;
    }
    StartChildInstaller();
    auto* page = new TForm4(Application);
    testseam::PushFormHandler([&c](TForm& form) {
        auto& page4 = dynamic_cast<TForm4&>(form);
        AnswerBox("box", c.answer);
        OnNextPage<TForm5>([](TForm5& page5) {
            Report("page5", true);
            Report("stored", InstallSettings->GetInstallDirectory());
            page5.btnExit->Click();
        });
        page4.btnNext->Click();
        // Reached only on No; on Yes, page 5's Exit has already ended the process.
        Report("stored", InstallSettings->GetInstallDirectory());
        testseam::ClearFormHandlers();  // page 5's, which No leaves unused
        page4.btnExit->Click();
    });
    page->ShowModal();
}

INSTANTIATE_TEST_SUITE_P(Answers, FolderPageExisting,
                         ::testing::Values(ExistingCase{"Yes", L"&Yes", true}, ExistingCase{"No", L"&No", false}),
                         [](const ::testing::TestParamInfo<ExistingCase>& info) { return std::string(info.param.name); });

// Leading and trailing spaces and "./" must survive, because Back stores the edit text without
// checking or normalizing it.
TEST(FolderPage, BackStoresTheTextAsTyped) {
    const String typed = L" D:\\My folder\\./ ";
    if (!InChildProcess()) {
        WizardFolder folder;
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_EQ(folder.Reports["stored"], Narrow(typed));
        return;
    }
    StartChildInstaller();
    // All-users mode, where the flow test found page 4's path editable.
    InstallSettings->SetAllUsers(true);
    auto* page = new TForm4(Application);
    testseam::PushFormHandler([&typed](TForm& form) {
        auto& page4 = dynamic_cast<TForm4&>(form);
        page4.EditPath->SetText(typed);
        page4.btnBack->Click();
    });
    page->ShowModal();
    Report("stored", InstallSettings->GetInstallDirectory());
}

// --- page 8: Finish -------------------------------------------------------------
// Elevated, the program is started only through the desktop's shell, which
// runs as the person signed in; never by this process. A token whose
// elevation cannot be read counts as elevated.
enum class Token { User, Administrator, Unreadable };

struct FinishCase {
    const char* name;
    bool launch;
    bool programExists;
    Token token;
    HINSTANCE shellResult;
    HRESULT desktopResult;
    int exitCode;
    // The box text is prefixed by "Error running " or "Not exists " and the program path, chosen
    // by programExists; "" means a box with nothing after the path.
    const char* box;  // the box text after the program path; nullptr: no box
    bool shellCalled;
    bool desktopCalled;
};

void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

class FinishPage : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishPage, EndsWithTheExitCodeOfWhatHappened) {
    const FinishCase& c = GetParam();
    if (!InChildProcess()) {
        WizardFolder folder;
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, c.exitCode) << child.output;
        const String program = folder / L"programs\\Kelvara\\kelvara.exe";
        // The expected box is rebuilt from the prefix, the program path and the case's suffix.
        if (c.box) {
            EXPECT_EQ(folder.Reports["box"], std::string(c.programExists ? "Error running " : "Not exists ") +
                                                 Narrow(program) + c.box);
        } else {
            EXPECT_EQ(folder.Reports.count("box"), 0u);
        }
        if (c.shellCalled) EXPECT_EQ(folder.Reports["shell"], "open|" + Narrow(program) + "||1");
        else EXPECT_EQ(folder.Reports.count("shell"), 0u);
        // The desktop record has one more field than the shell record: the working directory,
        // which is empty here.
        if (c.desktopCalled) EXPECT_EQ(folder.Reports["desktop"], "open|" + Narrow(program) + "|||1");
        else EXPECT_EQ(folder.Reports.count("desktop"), 0u);
        return;
    }
    StartChildInstaller();
    const String program = ChildFolder(L"programs\\Kelvara\\kelvara.exe");
    CreateDirectoryW(ChildFolder(L"programs\\Kelvara").c_str(), nullptr);
    // The file only has to exist; its content is never run, because every launch is recorded
    // instead.
    if (c.programExists) std::ofstream(program.c_str()) << "MZ";
    InstallSettings->SetLaunchInfo(program);
    // FALSE simulates a token whose elevation cannot be read, and TokenIsElevated is then left
    // unused.
    testseam::ScopedTokenElevationQuery token([&c](TOKEN_ELEVATION& elevation) {
        elevation.TokenIsElevated = c.token == Token::Administrator;
        return c.token == Token::Unreadable ? FALSE : TRUE;
    });
    testseam::ScopedShellExecute shell(RecordingShell(c.shellResult));
    testseam::ScopedDesktopShellExecute desktop(
        [&c](LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, LPCWSTR verb, INT show) {
            Report("desktop", String(verb ? verb : L"") + L"|" + (file ? file : L"") + L"|" +
                                  (parameters ? parameters : L"") + L"|" + (directory ? directory : L"") + L"|" +
                                  std::to_wstring(show));
            return c.desktopResult;
        });
    auto* page = new TForm8(Application);
    testseam::PushFormHandler([&c](TForm& form) {
        auto& finish = dynamic_cast<TForm8&>(form);
        finish.CheckBoxLaunch->SetIsChecked(c.launch);
        if (c.box) AnswerBox("box", L"&Ok");
        finish.btnFinish->Click();
    });
    page->ShowModal();
}

// Any value above 32 is success for ShellExecute.
const HINSTANCE kStarted = reinterpret_cast<HINSTANCE>(42);
// At or below 32 counts as failure, so the "ShellFails" case gets exit code -1 and an "Error
// running" box with an empty suffix.
const HINSTANCE kNoAssociation = reinterpret_cast<HINSTANCE>(SE_ERR_NOASSOC);

// For example, "ElevatedWithoutADesktopShell": an administrator token skips the plain shell and
// asks the desktop shell. That call fails with REGDB_E_CLASSNOTREG, yet the run ends with 0 and no
// box. A missing program gives -1 and "Not exists" before either shell is called.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishPage,
    ::testing::Values(
        FinishCase{"NotTicked", false, true, Token::User, nullptr, S_OK, 0, nullptr, false, false},
        FinishCase{"Started", true, true, Token::User, kStarted, S_OK, 0, nullptr, true, false},
        FinishCase{"ShellFails", true, true, Token::User, kNoAssociation, S_OK, -1, "", true, false},
        FinishCase{"ProgramMissing", true, false, Token::User, kStarted, S_OK, -1, " to run it", false, false},
        FinishCase{"ElevatedStartsThroughTheDesktopShell", true, true, Token::Administrator, kStarted, S_OK, 0, nullptr,
                   false, true},
        // No desktop shell to ask: the person starts it from its shortcut.
        FinishCase{"ElevatedWithoutADesktopShell", true, true, Token::Administrator, kStarted, REGDB_E_CLASSNOTREG, 0,
                   nullptr, false, true},
        FinishCase{"ElevatedProgramMissing", true, false, Token::Administrator, kStarted, S_OK, -1, " to run it", false,
                   false},
        FinishCase{"ElevatedNotTicked", false, true, Token::Administrator, kStarted, S_OK, 0, nullptr, false, false},
        // Unknown rights: nothing is started with this process's.
        FinishCase{"UnreadableTokenStartsThroughTheDesktopShell", true, true, Token::Unreadable, kStarted, S_OK, 0,
                   nullptr, false, true}),
    [](const ::testing::TestParamInfo<FinishCase>& info) { return std::string(info.param.name); });

}  // namespace
