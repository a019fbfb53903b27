// The uninstaller's build of the message boxes and components.
#include <gtest/gtest.h>

#include <functional>

#include "box_probe.h"
#include "framework/testseam.h"
#include "support/msgbox.h"
#include "support/shellrun.h"
#include "support/txvbutton_class.h"
#include "support/txvlabel_class.h"

namespace {

template <class T>
constexpr bool HasImageAlignment = requires(T& b) { b.ImageAlignment(); };

struct Expect {
    const char* what;
    std::function<int(TMsgBox&)> call;
    std::vector<std::pair<const wchar_t*, std::pair<int, int>>> buttons;  // text, position
    std::vector<int> byButton;
    int byCloseBox;
};

PartGeometry Part(const Expect& c) {
    PartGeometry part{366, 162, 70, {}};
    for (const auto& b : c.buttons) part.buttonY.push_back(b.second.second);
    return part;
}

TEST(UninstallerMsgBox, GeometryAndResults) {
    const std::vector<Expect> cases = {
        {"AskYesNo", [](TMsgBox& b) { return b.AskYesNo(L"Kelvara uninstaller", L"Leave?"); },
         {{L"&Yes", {110, 90}}, {L"&No", {192, 90}}}, {0, 1}, 1},
        {"ConfirmYesNo", [](TMsgBox& b) { return b.ConfirmYesNo(L"Kelvara uninstaller", L"Leave?"); },
         {{L"&No", {110, 50}}, {L"&Yes", {192, 50}}}, {0, 1}, 0},
        {"ShowOk", [](TMsgBox& b) { return b.ShowOk(L"Kelvara uninstaller", L"Leave?"); }, {{L"&Ok", {132, 92}}}, {1}, 0},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.what);
        int result = -1;
        const BoxView view = LookAtBox(c.call, &result);
        EXPECT_EQ(result, c.byCloseBox);
        // 366 by 162 is the window's size, title bar and frame included. A
        // short text fits above the buttons at y 90 or 92; the buttons at y 50
        // lie over the centred label, and that box grows till the text
        // clears them.
        const bool fitted = ExpectWholeTextAboveButtons(view, Part(c));
        EXPECT_EQ(fitted, c.buttons.front().second.second > 50);
        EXPECT_LT(view.clientHeight, view.height);
        // The label is centred in the client area at 332 wide.
        EXPECT_EQ(view.labelX, (view.clientWidth - 332) / 2);
        EXPECT_EQ(view.labelY, (view.clientHeight - view.labelH) / 2);
        EXPECT_EQ(view.labelW, 332);
        ASSERT_EQ(view.buttons.size(), c.buttons.size());
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            EXPECT_EQ(view.buttons[i].text, c.buttons[i].first);
            EXPECT_EQ(view.buttons[i].x, c.buttons[i].second.first);
            const String text = c.buttons[i].first;
            testseam::PushFormHandler([text](TForm& f) { ButtonWithText(f, text)->Click(); });
            TMsgBox again;
            EXPECT_EQ(c.call(again), c.byButton[i]);
        }
    }
}

// The uninstaller's longest texts, with an install folder of 120 characters.
TEST(UninstallerMsgBox, TheWholeTextShowsAboveTheButtons) {
    const String folder = L"C:\\Users\\Public\\Documents\\Kelvara installations of the accounting department\\SFTP servers and all their settings\\Kelvara";
    ASSERT_EQ(folder.size(), 120u);
    const String question = L" Are you sure you want to completely remove Kelvara version 1.0 and all of its components?";
    const std::vector<Expect> cases = {
        {"AskYesNo, the question", [&](TMsgBox& b) { return b.AskYesNo(L"tarnwick uninstall", question); },
         {{L"&Yes", {110, 90}}, {L"&No", {192, 90}}}, {}, 1},
        {"ConfirmYesNo", [&](TMsgBox& b) { return b.ConfirmYesNo(L"tarnwick uninstall", question); },
         {{L"&No", {110, 50}}, {L"&Yes", {192, 50}}}, {}, 0},
        {"ShowOk, the missing log", [&](TMsgBox& b) {
             return b.ShowFileNotExists(L"Kelvara uninstaller", folder + L"\\uninstall.dat");
         }, {{L"&Ok", {132, 92}}}, {}, 0},
        {"ShowOk, the failed relaunch", [](TMsgBox& b) {
             return b.ShowOk(L"tarnwick uninstall", L" Error executing tarnwick uninstall for uninstall Kelvara version 1.0!");
         }, {{L"&Ok", {132, 92}}}, {}, 0},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.what);
        const BoxView view = LookAtBox(c.call);
        const bool fitted = ExpectWholeTextAboveButtons(view, Part(c));
        // The question takes two lines, which clear the buttons at its size.
        if (c.what == cases.front().what) {
            EXPECT_TRUE(fitted);
        }
    }
}

TEST(UninstallerComponents, ButtonHasNoImageSettingsAndNoStyleName) {
    EXPECT_FALSE(HasImageAlignment<TxvButton>);
    TxvButton button(nullptr);
    EXPECT_EQ(button.StyleLookup(), L"");
    TxvLabel label(nullptr);  // not being designed: the plain label defaults
    EXPECT_FALSE(label.AutoSize());
    EXPECT_TRUE(label.TextSettings()->WordWrap());
}

TEST(UninstallerDialogs, SelectDirectoryReturnsThePickersFlag) {
    testseam::PushFolderPickerHandler([](const testseam::FolderPickerRequest&) {
        return testseam::FolderPickerAnswer{true, L"C:\\windows"};
    });
    String result;
    EXPECT_EQ(SelectDirectoryDlg(L"Select", L"", result), 1);
    EXPECT_EQ(result, L"C:\\windows");
    testseam::PushFolderPickerHandler([](const testseam::FolderPickerRequest&) { return testseam::FolderPickerAnswer{}; });
    EXPECT_EQ(SelectDirectoryDlg(L"Select", L"", result), 0);
    EXPECT_EQ(result, L"");
}

}  // namespace
