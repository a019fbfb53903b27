// Help, About and Product home page: out through the shell and the about box.
#include <gtest/gtest.h>

#include "framework/forms.h"
#include "framework/ioutils.h"
#include "framework/testseam.h"
#include "server/appsettings.h"
#include "support/developerinfo.h"
#include "tests/server/serverfolder.h"

namespace {

TEST(MainWindowCommands, HelpAboutAndHomePageLeadOutThroughShellAndAboutBox) {
    if (RanInChildProcess()) return;
    TForm1* form = CreateMainWindow();
    const String help = GetModuleFolder() + L"\\kelvara.chm";
    String box;
    auto answerBox = [&box](TForm& message) {
        box = message.Caption() + L"|" + LabelText(message);
        ClickButton(message, L"pBtnOk");
    };

    // No help file: one box naming it, nothing started.
    struct Call {
        String verb, file;
        int show;
    };
    std::vector<Call> calls;
    // Captured by reference, so later assignments change what the seam returns. 42 is above 32,
    // which ShellExecute treats as success, while SE_ERR_NOASSOC is an error code.
    INT_PTR shellResult = 42;
    testseam::ScopedShellExecute shell([&](HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT show) {
        calls.push_back({verb, file, show});
        return reinterpret_cast<HINSTANCE>(shellResult);
    });
    // One handler answers one box, so a handler is pushed before each action that is expected to
    // show a box.
    testseam::PushFormHandler(answerBox);
    form->actionHelp->Execute();
    // With no help file, a box names the missing path and the shell is never called.
    EXPECT_EQ(box, L"Kelvara|The file " + help + L" not exists");
    EXPECT_TRUE(calls.empty());

    WriteTextFile(help, "help");
    // Once the file exists, the help button leads to a single open call for it with SW_SHOWNORMAL.
    form->pBtnHelp->Click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, L"open");
    EXPECT_EQ(calls[0].file, help);
    EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);

    // An error code from the shell turns into a box naming the help file.
    shellResult = SE_ERR_NOASSOC;
    box.clear();
    testseam::PushFormHandler(answerBox);
    form->actionHelp->Execute();
    EXPECT_EQ(box, L"Kelvara|Shellexecute error open Error to execute open help file: " + help);

    // About, twice: each box is its own.
    for (int i = 0; i < 2; ++i) {
        // A new handler is pushed on each pass, so each About box is answered and checked on its
        // own.
        String labels;
        testseam::PushFormHandler([&labels](TForm& about) {
            labels = about.Caption() + L"|" + LabelText(about);
            ClickButtonWithText(about, L"&Close");
        });
        form->actionAbout->Execute();
        EXPECT_NE(labels.find(L"About me|"), String::npos) << Narrow(labels);
        EXPECT_NE(labels.find(L"|Kelvara|"), String::npos) << Narrow(labels);
        EXPECT_NE(labels.find(L"version 1.0"), String::npos) << Narrow(labels);
    }

    calls.clear();
    shellResult = 42;
    form->actionProductHomePage->Execute();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, L"open");
    EXPECT_EQ(calls[0].file, TDeveloperInfo(nullptr).GetWebPage());
    // Every pushed handler was used, so no expected box failed to appear.
    EXPECT_EQ(testseam::PendingFormHandlers(), 0);
    delete form;
}

}  // namespace
