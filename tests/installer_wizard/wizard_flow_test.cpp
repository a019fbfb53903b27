// Whole wizard runs, unattended through the test seam: both modes, both
// languages, Back round trips, the install run and Finish. Each run is a
// copy of this program (the pages end the process), with every folder of
// the installer inside the test's folder.
#include <gtest/gtest.h>

#include "framework/ioutils.h"
#include "installer/Unit1.h"
#include "installer/Unit2.h"
#include "installer/Unit3.h"
#include "installer/Unit4.h"
#include "installer/Unit5.h"
#include "installer/Unit6.h"
#include "installer/Unit7.h"
#include "installer/installsettings.h"
#include "tests/common/folder_rights.h"
#include "tests/common/links.h"
#include "tests/installer_wizard/wizard_support.h"

namespace {

using Reports = std::map<std::string, std::string>;

// Reported as 1 or 0, like the other boolean reports.
bool Focused(TControl* control) { return control->IsFocused(); }

// Pages 5 to 8 of a run that keeps the defaults, then Finish without launch.
void InstallFromPage5(bool deleteProgramBeforeFinish) {
    // Each OnNextPage handler runs on the next page of its type that is shown. These handlers are
    // queued now and run later, after this function has returned.
    OnNextPage<TForm5>([](TForm5& page) { page.btnNext->Click(); });
    OnNextPage<TForm6>([](TForm6& page) {
        Report("summary", page.MemoLog->Lines()->Text());
        page.btnInstall->Click();
    });
    // deleteProgramBeforeFinish is captured by value because the handler outlives this call.
    OnNextPage<TForm7>([deleteProgramBeforeFinish](TForm7& page) {
        // Deleting the launch target after the install succeeds makes the Finish page find the
        // program missing and show its "Not exists" box.
        WhenRunHasSucceeded(page, [&page, deleteProgramBeforeFinish] {
            if (deleteProgramBeforeFinish) TFile::Delete(InstallSettings->GetLaunchPath());
            page.btnNext->Click();
        });
    });
}

// The test body runs twice. In the parent it starts a child copy and checks the reports that copy
// wrote. In the child (the lower half) it drives the wizard. The two halves share only the reports
// and the files.
TEST(WizardFlow, CurrentUserInEnglishWithBackRoundTripsInstallsAndFinishes) {
    if (!InChildProcess()) {
        WizardFolder folder;
        ChildResult child = folder.RunChild();
        // A nonzero exit code means the child ended early or through an error path; its output is
        // shown.
        ASSERT_EQ(child.exitCode, 0) << child.output;
        const Reports& r = folder.Reports;
        EXPECT_EQ(r.at("page1.caption"), "Kelvara installer");
        EXPECT_EQ(r.at("page1.visible"), "0");
        EXPECT_EQ(r.at("page2.caption"), "Kelvara version 1.0");
        // Multi-line text comes back with each line ending in "|", which is why the list ends with
        // a separator.
        EXPECT_EQ(r.at("page2.items"), "English|Spanish|");
        EXPECT_EQ(r.at("page2.index"), "0");
        EXPECT_EQ(r.at("page3.caption"), "Setup Kelvara 1.0");
        // Next is off until the agreement is accepted. It turns off again when the agreement is
        // declined, and declining also unchecks accept.
        EXPECT_EQ(r.at("page3.next.initial"), "0");
        EXPECT_EQ(r.at("page3.next.accepted"), "1");
        EXPECT_EQ(r.at("page3.next.declined"), "0");
        EXPECT_EQ(r.at("page3.accept.declined"), "0");
        EXPECT_EQ(r.at("page3.first"), "Kelvara 1.0 - Licence agreement");
        EXPECT_EQ(r.at("page4.folder"), Narrow(folder / L"localappdata\\Kelvara"));
        // The child reports OR of both controls, so "0" means the edit box and Browse are both
        // disabled in current-user mode.
        EXPECT_EQ(r.at("page4.editable"), "0");
        EXPECT_EQ(r.at("page4.space"), "At least 35.30 MB of free disk space is required.");
        EXPECT_EQ(r.at("page4.where"), "Where should Kelvara be installed?");
        EXPECT_EQ(r.at("page5.focus"), "1");
        EXPECT_EQ(r.at("page5.desktop"), "1");
        // Trace of the Back round trips: desktop starts ticked (1), the user unticks it and goes
        // Back, so page 4 finds 0 stored. The second page 5 shows desktop 0 and start menu 1, then
        // the start menu is unticked and Next is pressed. Back from page 6 returns to that same
        // page 5 with start menu still 0. It is ticked again, so the second summary shows "Yes".
        EXPECT_EQ(r.at("page5.stored.byBack"), "0");
        EXPECT_EQ(r.at("page5.again.desktop"), "0");
        EXPECT_EQ(r.at("page5.again.startmenu"), "1");
        EXPECT_EQ(r.at("page5.kept.startmenu"), "0");
        // The first summary was taken while both boxes were unticked, so both shortcut lines read
        // "No".
        EXPECT_EQ(r.at("page6.first.summary"),
                  "Destination folder: " + Narrow(folder / L"localappdata\\Kelvara") +
                      "|Create a desktop shortcut: No|"
                      "Creates a shortcut directly in the Start Menu's programs list: No|");
        EXPECT_EQ(r.at("page6.again.startmenu"), "Creates a shortcut directly in the Start Menu's programs list: Yes");
        EXPECT_EQ(r.at("page6.focus"), "1");
        EXPECT_EQ(r.at("page7.open.after.close"), "1");
        EXPECT_EQ(r.at("page8.open.after.close"), "1");
        EXPECT_EQ(r.at("page8.title"), "The installation of Kelvara 1.0 has been completed successfully.");
        EXPECT_EQ(r.at("page8.launch"), "Launch Kelvara 1.0 once this installer has finished");
        EXPECT_EQ(r.at("page8.focus"), "1");
        // Every installed file must be present in the current user's folder.
        const String installed = folder / L"localappdata\\Kelvara";
        for (const wchar_t* name : {L"kelvara.exe", L"uninstall.exe", L"kelvara.chm", L"kelvara.ini", L"kelvara.dat",
                                    L"uninstall.dat"}) {
            EXPECT_TRUE(FileExists(installed + L"\\" + name)) << Narrow(name);
        }
        const String programs = folder / L"appdata\\Microsoft\\Windows\\Start Menu\\Programs";
        EXPECT_TRUE(FileExists(programs + L"\\Kelvara.lnk"));
        EXPECT_TRUE(FileExists(programs + L"\\Uninstall Kelvara.lnk"));
        // The desktop box was left unticked, so no desktop shortcut may exist while both
        // start-menu links do.
        EXPECT_FALSE(FileExists(folder / L"profile\\Desktop\\Kelvara.lnk"));
        return;
    }
    // Child side. Every page handler is queued before page 1 is created, because each page is
    // shown modally as soon as it is opened.
    StartChildInstaller();
    OnNextPage<TForm2>([](TForm2& page) {
        Report("page1.visible", Form1->Visible());
        Report("page2.caption", page.Caption());
        Report("page2.items", page.pLanguajes->Items()->Text());
        Report("page2.index", std::to_wstring(page.pLanguajes->ItemIndex()));
        page.btnNext->Click();
    });
    OnNextPage<TForm3>([](TForm3& page) {
        Report("page3.caption", page.Caption());
        Report("page3.first", page.MemoLicense->Lines()->Strings(0));
        Report("page3.next.initial", page.btnNext->Enabled());
        page.rbIAccept->Click();
        Report("page3.next.accepted", page.btnNext->Enabled());
        page.rbIDoNotAccept->Click();
        Report("page3.next.declined", page.btnNext->Enabled());
        Report("page3.accept.declined", page.rbIAccept->IsChecked());
        page.rbIAccept->Click();
        page.btnNext->Click();
    });
    // Each Next here opens page 5 modally and returns only when page 5 goes Back. So the report
    // between the two clicks sees what that Back stored.
    OnNextPage<TForm4>([](TForm4& page) {
        Report("page4.folder", page.EditPath->Text());
        Report("page4.editable", page.EditPath->Enabled() || page.btnBrowse->Enabled());
        Report("page4.space", page.pLabelSizeForInstall->Text());
        Report("page4.where", page.pLabelWhereShould->Text());
        page.btnNext->Click();
        // Back from page 5 stored its boxes; a new page 5 shows them.
        Report("page5.stored.byBack", InstallSettings->GetCreateDesktopShortcut());
        page.btnNext->Click();
    });
    OnNextPage<TForm5>([](TForm5& page) {
        Report("page5.focus", Focused(page.btnNext));
        Report("page5.desktop", page.cbShortcutDesktop->IsChecked());
        page.cbShortcutDesktop->Click();
        page.btnBack->Click();
    });
    OnNextPage<TForm5>([](TForm5& page) {
        Report("page5.again.desktop", page.cbShortcutDesktop->IsChecked());
        Report("page5.again.startmenu", page.cbShortcutInStartMenu->IsChecked());
        page.cbShortcutInStartMenu->Click();
        page.btnNext->Click();
        // Back from page 6: the same page 5, as the user left it.
        Report("page5.kept.startmenu", page.cbShortcutInStartMenu->IsChecked());
        page.cbShortcutInStartMenu->Click();
        page.btnNext->Click();
    });
    OnNextPage<TForm6>([](TForm6& page) {
        Report("page6.first.summary", page.MemoLog->Lines()->Text());
        page.btnBack->Click();
    });
    OnNextPage<TForm6>([](TForm6& page) {
        Report("page6.again.startmenu", page.MemoLog->Lines()->Strings(2));
        Report("page6.focus", Focused(page.btnInstall));
        page.btnInstall->Click();
    });
    // Closing the window must not close page 7 while it is showing the finished run. Later lets
    // the close be processed before the page's visibility is read.
    OnNextPage<TForm7>([](TForm7& page) {
        WhenRunHasSucceeded(page, [&page] {
            testseam::PressCloseBox(page);
            Later([&page] {
                Report("page7.open.after.close", page.Visible());
                page.btnNext->Click();
            });
        });
    });
    // Page 8 must also ignore the close box. Only Finish ends the process here.
    OnNextPage<TForm8>([](TForm8& page) {
        Report("page8.title", page.LabelTitle->Text());
        Report("page8.launch", page.CheckBoxLaunch->Text());
        Report("page8.focus", Focused(page.btnFinish));
        testseam::PressCloseBox(page);
        Later([&page] {
            Report("page8.open.after.close", page.Visible());
            page.CheckBoxLaunch->Click();
            page.btnFinish->Click();
        });
    });
    Form1 = new TForm1(Application);
    Application->SetMainForm(Form1);
    Report("page1.caption", Form1->Caption());
    Form1->Show();
    Form1->actionInstallForMeOnly->Execute();
    ADD_FAILURE() << "the wizard returned";
}

// Parent setup: an existing folder, a folder writable by everyone with a subfolder inside it, and
// a directory symlink pointing at the existing folder. Each is one kind of unsafe target for an
// all-users install.
TEST(WizardFlow, ElevatedCopyInSpanishRefusesUnsafeFoldersAndReportsAMissingProgramAtFinish) {
    if (!InChildProcess()) {
        WizardFolder folder;
        CreateDirectoryW((folder / L"programs\\existing").c_str(), nullptr);
        CreateDirectoryW((folder / L"programs\\writable").c_str(), nullptr);
        ASSERT_TRUE(GrantEveryoneFullControl(folder / L"programs\\writable"));
        CreateDirectoryW((folder / L"programs\\writable\\Kelvara").c_str(), nullptr);
        ASSERT_TRUE(MakeSymlink(folder / L"programs\\linked", folder / L"programs\\existing", true));
        ChildResult child = folder.RunChild();
        // Under Wine the link is removed through the Unix shell after the child has run.
        if (RunningUnderWine()) RunUnixShell("rm -f " + Quote(UnixPath(folder / L"programs\\linked")));
        // -1 comes from Finish finding the deleted program; the install itself ran.
        EXPECT_EQ(child.exitCode, -1) << child.output;
        const Reports& r = folder.Reports;
        EXPECT_NE(r.at("page3.spanish").find("Kelvara 1.0 - Acuerdo de licencia"), std::string::npos) << r.at("page3.spanish");
        EXPECT_NE(r.at("page3.spanish").find("garantía de ningún tipo"), std::string::npos);
        // "1" shows that going Back from page 3 keeps Spanish selected on page 2. English is then
        // chosen, so the second page 3 shows the English licence with the agreement still
        // accepted, Next enabled and focused.
        EXPECT_EQ(r.at("page2.kept"), "1");
        EXPECT_EQ(r.at("page3.again.first"), "Kelvara 1.0 - Licence agreement");
        EXPECT_EQ(r.at("page3.again.accepted"), "1");
        EXPECT_EQ(r.at("page3.again.next"), "1");
        EXPECT_EQ(r.at("page3.again.focus"), "1");
        EXPECT_EQ(r.at("page4.folder"), Narrow(folder / L"programs\\Kelvara"));
        EXPECT_EQ(r.at("page4.editable"), "1");
        EXPECT_EQ(r.at("box.empty"), "Specify an installation directory");
        EXPECT_EQ(r.at("box.relative"), "Specify the installation directory as a full path, such as "
                                        "C:\\Program Files\\Kelvara");
        // The root is refused with the same system-folder text as the profile cases, which are
        // checked only for its core phrase.
        EXPECT_EQ(r.at("box.root"), "The directory: C:\\ cannot hold this software: it is a system or shared folder, "
                                    "and this software needs a folder of its own. Choose a new folder, such as "
                                    "C:\\Program Files\\Kelvara");
        for (const char* key : {"box.profile", "box.dotdot"})
            EXPECT_NE(r.at(key).find("cannot hold this software"), std::string::npos) << key << ": " << r.at(key);
        EXPECT_EQ(r.at("box.link"), "The directory: " + Narrow(folder / L"programs\\linked") +
                                        " is a link or junction to another place, so it cannot hold this software for "
                                        "all users. Choose a folder of its own.");
        EXPECT_EQ(r.at("box.writable"), "The directory: " + Narrow(folder / L"programs\\writable") +
                                            " can be changed by other users of this computer, so it cannot hold this "
                                            "software for all users. Choose another folder.");
        // A folder of its own in a folder others may rename: named is the
        // folder on the way that fails.
        EXPECT_EQ(r.at("box.way"), "The directory: " + Narrow(folder / L"programs\\writable") +
                                       " can be changed by other users of this computer, so it cannot hold this "
                                       "software for all users. Choose another folder.");
        EXPECT_EQ(r.at("box.existing"), "The directory: " + Narrow(folder / L"programs\\existing") +
                                            " already exists. Do you want to use that folder to install this software?");
        EXPECT_EQ(r.at("page4.stored.after.refusals"), Narrow(folder / L"programs\\Kelvara"));
        // Only the first summary line is compared. The folder keeps the trailing backslash it was
        // typed with.
        EXPECT_EQ(r.at("summary").substr(0, r.at("summary").find('|')),
                  "Destination folder: " + Narrow(folder / L"programs\\chosen\\"));
        // The stored folder ends in "\" and "\kelvara.exe" is appended to it, hence the doubled
        // backslash in the box text.
        EXPECT_EQ(r.at("box.finish"), "Not exists " + Narrow(folder / L"programs\\chosen\\\\kelvara.exe") + " to run it");
        EXPECT_TRUE(FileExists(folder / L"programs\\chosen\\uninstall.dat"));
        // All-users mode puts the shortcuts on the public desktop and in the all-users start menu,
        // never in the profile.
        EXPECT_TRUE(FileExists(folder / L"public\\Desktop\\Kelvara.lnk"));
        EXPECT_TRUE(FileExists(folder / L"allusers\\Microsoft\\Windows\\Start Menu\\Programs\\Kelvara.lnk"));
        EXPECT_FALSE(FileExists(folder / L"profile\\Desktop\\Kelvara.lnk"));
        return;
    }
    StartChildInstaller();
    // Set before any page is opened, so page 4 starts in all-users mode with the path editable.
    InstallSettings->SetAllUsers(true);
    OnNextPage<TForm2>([](TForm2& page) {
        // Next opens page 3 modally. Page 3's handler goes Back, so the click returns here, and
        // the index read afterwards is what page 2 kept.
        page.pLanguajes->SetItemIndex(1);
        page.btnNext->Click();
        Report("page2.kept", std::to_wstring(page.pLanguajes->ItemIndex()));
        page.pLanguajes->SetItemIndex(0);
        page.btnNext->Click();
    });
    OnNextPage<TForm3>([](TForm3& page) {
        Report("page3.spanish", page.MemoLicense->Lines()->Text());
        page.rbIAccept->Click();
        page.btnBack->Click();
    });
    OnNextPage<TForm3>([](TForm3& page) {
        Report("page3.again.first", page.MemoLicense->Lines()->Strings(0));
        Report("page3.again.accepted", page.rbIAccept->IsChecked());
        Report("page3.again.next", page.btnNext->Enabled());
        Report("page3.again.focus", Focused(page.btnNext));
        page.btnNext->Click();
    });
    OnNextPage<TForm4>([](TForm4& page) {
        Report("page4.folder", page.EditPath->Text());
        // The child reports AND of both controls, so "1" means the edit box and Browse are both
        // enabled.
        Report("page4.editable", page.EditPath->Enabled() && page.btnBrowse->Enabled());
        struct Refused {
            const char* key;
            String text;
            const wchar_t* button;
        };
        // Each refusal shows a modal box that AnswerBox answers ahead of time. A refused Next
        // stays on page 4, so the click returns and the loop goes on. The existing folder is
        // answered No, so it is refused too.
        for (const Refused& refused :
             {Refused{"box.empty", L"", L"&Ok"}, Refused{"box.relative", L"Kelvara", L"&Ok"},
              Refused{"box.root", L"C:\\", L"&Ok"}, Refused{"box.profile", ChildFolder(L"profile") + L"\\", L"&Ok"},
              Refused{"box.dotdot", ChildFolder(L"profile\\Desktop\\..\\Desktop"), L"&Ok"},
              Refused{"box.link", ChildFolder(L"programs\\linked"), L"&Ok"},
              Refused{"box.writable", ChildFolder(L"programs\\writable"), L"&Ok"},
              Refused{"box.way", ChildFolder(L"programs\\writable\\Kelvara"), L"&Ok"},
              Refused{"box.existing", ChildFolder(L"programs\\existing"), L"&No"}}) {
            AnswerBox(refused.key, refused.button);
            page.EditPath->SetText(refused.text);
            page.btnNext->Click();
        }
        // None of the refused texts may replace the default folder that was stored.
        Report("page4.stored.after.refusals", InstallSettings->GetInstallDirectory());
        // The boxes above took their answers; now the pages that follow.
        InstallFromPage5(true);
        OnNextPage<TForm8>([](TForm8& finish) {
            AnswerBox("box.finish", L"&Ok");
            finish.btnFinish->Click();
        });
        // The trailing backslash is deliberate; the summary and the Finish box show its effect.
        page.EditPath->SetText(ChildFolder(L"programs\\chosen\\"));
        page.btnNext->Click();
    });
    // The run starts at page 2, without page 1.
    auto* page2 = new TForm2(Application);
    page2->ShowModal();
    ADD_FAILURE() << "the wizard returned";
}

}  // namespace
