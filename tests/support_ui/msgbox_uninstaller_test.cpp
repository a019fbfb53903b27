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
        BoxView view;
        testseam::PushFormHandler([&](TForm& f) {
            view = ReadBox(f);
            testseam::PressCloseBox(f);
        });
        TMsgBox box;
        EXPECT_EQ(c.call(box), c.byCloseBox);
        EXPECT_EQ(view.clientWidth, 366);
        EXPECT_EQ(view.clientHeight, 162);
        // The label is centred in the form at 332 by 70.
        EXPECT_EQ(view.labelX, 17);
        EXPECT_EQ(view.labelY, 46);
        EXPECT_EQ(view.labelW, 332);
        EXPECT_EQ(view.labelH, 70);
        ASSERT_EQ(view.buttons.size(), c.buttons.size());
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            EXPECT_EQ(view.buttons[i].text, c.buttons[i].first);
            EXPECT_EQ(view.buttons[i].x, c.buttons[i].second.first);
            EXPECT_EQ(view.buttons[i].y, c.buttons[i].second.second);
            const String text = c.buttons[i].first;
            testseam::PushFormHandler([text](TForm& f) { ButtonWithText(f, text)->Click(); });
            TMsgBox again;
            EXPECT_EQ(c.call(again), c.byButton[i]);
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
