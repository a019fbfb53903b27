#include <gtest/gtest.h>

#include <functional>

#include "box_probe.h"
#include "demo_pictures.h"
#include "framework/imagelist.h"
#include "framework/testseam.h"
#include "support/msgbox.h"
#include "support/txvbutton_class.h"

namespace {

using Call = std::function<int(TMsgBox&)>;

struct ButtonSpec {
    const wchar_t* name;
    const wchar_t* text;
    int result, x, y, tabOrder;
};

constexpr int kCentred = -1;  // label position: centred in the client area

struct BoxCase {
    const char* what;
    Call call;
    int width, height;  // the window's outer size
    TFormBorderStyle border;
    int labelX, labelY, labelW, labelH;
    std::vector<ButtonSpec> buttons;
    const wchar_t* focused;  // button text focused at the first activation
    // Results: by each button (in table order), then by the close box.
    std::vector<int> byButton;
    int byCloseBox;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.what; }

TImageList& Pictures() {
    static TImageList images(nullptr);
    if (images.Count() == 0) FillDemoPictures(images);
    return images;
}

const String kText = L"Stop the server?";

std::vector<BoxCase> Cases() {
    return {
        {"AskYesNo", [](TMsgBox& b) { return b.AskYesNo(L"Kelvara", kText); }, 360, 132, TFormBorderStyle::Single, 8, 16,
         332, 70, {{L"pBtnYes", L"&Yes", 6, 92, 60, 1}, {L"pBtnNo", L"&No", 7, 179, 60, 0}}, L"&No", {0, 1}, 1},
        {"ConfirmYesNo", [](TMsgBox& b) { return b.ConfirmYesNo(L"Kelvara", kText); }, 360, 132, TFormBorderStyle::Single, 8,
         16, 332, 70, {{L"pBtnNo", L"&No", 7, 92, 60, 0}, {L"pBtnYes", L"&Yes", 6, 179, 60, 1}}, L"&No", {0, 1}, 0},
        {"ShowOk", [](TMsgBox& b) { return b.ShowOk(L"Kelvara", kText); }, 366, 132, TFormBorderStyle::Single, 8, 16, 332, 70,
         {{L"pBtnOk", L"&Ok", 6, 132, 60, 0}}, L"&Ok", {1}, 0},
        {"ShowOkTall", [](TMsgBox& b) { return b.ShowOkTall(L"Kelvara", kText); }, 366, 162, TFormBorderStyle::Single, kCentred,
         kCentred, 332, 70, {{L"pBtnOk", L"&Ok", 6, 150, 50, 0}}, L"&Ok", {1}, 0},
        {"AskYesNoImage", [](TMsgBox& b) { return b.AskYesNoImage(L"Kelvara", kText, &Pictures(), 0); }, 450, 172,
         TFormBorderStyle::Sizeable, 136, 16, 281, 49, {{L"", L"&Yes", 6, 200, 94, 1}, {L"", L"&No", 7, 229, 94, 0}}, L"&No",
         {0, 1}, 1},
    };
}

class MsgBoxTest : public ::testing::TestWithParam<BoxCase> {
protected:
    void TearDown() override {
        EXPECT_EQ(testseam::PendingFormHandlers(), 0);
        testseam::ClearFormHandlers();
    }
};

TEST_P(MsgBoxTest, LayoutAndFirstFocus) {
    const BoxCase& c = GetParam();
    const BoxView view = LookAtBox(c.call);
    EXPECT_EQ(view.caption, L"Kelvara");
    // The sizes are the window's own, title bar and frame included. A short
    // text fits above the buttons, except in the tall box, whose centred
    // label lies under its button: that box grows till the text clears it.
    std::vector<int> buttonY;
    for (const ButtonSpec& s : c.buttons) buttonY.push_back(s.y);
    const bool fitted = ExpectWholeTextAboveButtons(view, {c.width, c.height, c.labelH, buttonY});
    EXPECT_EQ(fitted, c.labelY != kCentred);
    const int grown = view.height - c.height;
    EXPECT_LT(view.clientHeight, view.height);
    EXPECT_EQ(view.border, c.border);
    EXPECT_EQ(view.labelText, kText);
    EXPECT_EQ(view.labelX, c.labelX == kCentred ? (view.clientWidth - c.labelW) / 2 : c.labelX);
    EXPECT_EQ(view.labelY, c.labelY == kCentred ? (view.clientHeight - view.labelH) / 2 : c.labelY);
    EXPECT_EQ(view.labelW, c.labelW);
    ASSERT_EQ(view.buttons.size(), c.buttons.size());
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
        SCOPED_TRACE(i);
        const ButtonView& b = view.buttons[i];
        const ButtonSpec& s = c.buttons[i];
        EXPECT_EQ(b.name, s.name);
        EXPECT_EQ(b.text, s.text);
        EXPECT_EQ(b.result, s.result);
        EXPECT_EQ(b.x, s.x);
        EXPECT_EQ(b.y, s.y + grown);
        EXPECT_EQ(b.width, 80);
        EXPECT_EQ(b.height, 22);
        EXPECT_EQ(b.tabOrder, s.tabOrder);
        EXPECT_EQ(b.focused, b.text == c.focused);
    }
}

TEST_P(MsgBoxTest, EachWayOfClosingGivesItsResult) {
    const BoxCase& c = GetParam();
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
        const String text = c.buttons[i].text;
        testseam::PushFormHandler([text](TForm& f) { ButtonWithText(f, text)->Click(); });
        TMsgBox box;
        EXPECT_EQ(c.call(box), c.byButton[i]) << "button " << i;
    }
    testseam::PushFormHandler([](TForm& f) { testseam::PressCloseBox(f); });
    TMsgBox box;
    EXPECT_EQ(c.call(box), c.byCloseBox);
}

TEST_P(MsgBoxTest, EnterAndSpaceRightAfterOpeningChooseTheFocusedButtonAndEscapeDoesNothing) {
    const BoxCase& c = GetParam();
    // The focused button's result, as a click on it gives it.
    int expected = -1;
    for (std::size_t i = 0; i < c.buttons.size(); ++i)
        if (String(c.buttons[i].text) == c.focused) expected = c.byButton[i];
    for (WORD key : {VK_RETURN, VK_SPACE}) {
        testseam::PushFormHandler([key](TForm& f) {
            testseam::PostKeyToFocus(VK_ESCAPE);
            Application->ProcessMessages();
            EXPECT_EQ(f.ModalResult(), mrNone) << "Escape closed the box";
            EXPECT_TRUE(f.Visible());
            testseam::PostKeyToFocus(key);
        });
        TMsgBox box;
        EXPECT_EQ(c.call(box), expected) << "key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, MsgBoxTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.what); });

// The longest texts the server and the installer pass each kind of box, with
// a folder of 120 characters where a folder is part of the text.
const String kFolder = L"C:\\Users\\Public\\Documents\\Kelvara installations of the accounting department\\SFTP servers and all their settings\\Kelvara";

struct LongCase {
    const char* what;
    Call call;
    PartGeometry part;
};

TEST(MsgBoxLongText, TheWholeTextShowsAboveTheButtons) {
    ASSERT_EQ(kFolder.size(), 120u);
    const String exists = L"The directory: " + kFolder + L" already exists. Do you want to use that folder to install this software?";
    const std::vector<LongCase> cases = {
        {"AskYesNo, page 4's existing folder", [&](TMsgBox& b) { return b.AskYesNo(L"Kelvara", exists); },
         {360, 132, 70, {60, 60}}},
        {"ConfirmYesNo", [&](TMsgBox& b) { return b.ConfirmYesNo(L"Kelvara", exists); }, {360, 132, 70, {60, 60}}},
        {"ShowOk, the server's help file", [](TMsgBox& b) {
             return b.ShowShellExecuteError(L"Kelvara", L"open", L"Error to execute open help file: " + kFolder + L"\\kelvara.chm");
         }, {366, 132, 70, {60}}},
        {"ShowOk, page 4's refusal", [](TMsgBox& b) {
             return b.ShowOk(L"Kelvara", L"The directory: " + kFolder +
                                             L" cannot hold this software: it is a system or shared folder, and this "
                                             L"software needs a folder of its own. Choose a new folder, such as "
                                             L"C:\\Program Files\\Kelvara");
         }, {366, 132, 70, {60}}},
        {"ShowOkTall, a shortcut error", [](TMsgBox& b) {
             return b.ShowOkTall(L"Kelvara", L"Error creating the shortcut:" + kFolder + L"\\Kelvara.lnk");
         }, {366, 162, 70, {50}}},
        {"AskUninstall", [](TMsgBox& b) { return b.AskUninstall(L"Kelvara", &Pictures(), 0); }, {450, 172, 49, {94, 94}}},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectWholeTextAboveButtons(LookAtBox(c.call), c.part);
    }
    EXPECT_EQ(testseam::PendingFormHandlers(), 0);
}

TEST(MsgBoxFocus, OnlyTheFirstActivationMovesTheFocus) {
    TMsgBox box;
    EXPECT_FALSE(box.FocusDone);
    bool focusStayed = false, doneAfterFirst = false;
    testseam::PushFormHandler([&](TForm& f) {
        doneAfterFirst = box.FocusDone;
        ButtonWithText(f, L"&Yes")->SetFocus();
        box.AskYesNoActivate(&f);  // a later activation
        focusStayed = ButtonWithText(f, L"&Yes")->IsFocused();
        box.AskYesNoActivate(nullptr);
        ButtonWithText(f, L"&Yes")->Click();
    });
    EXPECT_EQ(box.AskYesNo(L"Kelvara", kText), 0);
    EXPECT_TRUE(doneAfterFirst);
    EXPECT_TRUE(focusStayed);

    // A fresh object focuses No again.
    TMsgBox fresh;
    bool noFocused = false;
    testseam::PushFormHandler([&](TForm& f) {
        ButtonWithText(f, L"&Yes")->SetFocus();
        fresh.FocusDone = false;
        fresh.ConfirmYesNoActivate(&f);
        noFocused = ButtonWithText(f, L"&No")->IsFocused();
        testseam::PressCloseBox(f);
    });
    EXPECT_EQ(fresh.ConfirmYesNo(L"Kelvara", kText), 0);
    EXPECT_TRUE(noFocused);
    EXPECT_TRUE(fresh.FocusDone);
}

struct Canned {
    const char* what;
    std::function<int(TMsgBox&)> call;
    const wchar_t* caption;
    const wchar_t* text;
};

TEST(MsgBoxTexts, CannedMessagesPassTheirTextsOnUnchanged) {
    const std::vector<Canned> cases = {
        {"ShowMessageOk", [](TMsgBox& b) { return b.ShowMessageOk(L"Kelvara Shellexecute", L"Error writing to the registry"); },
         L"Kelvara Shellexecute", L"Error writing to the registry"},
        {"FileNotExists", [](TMsgBox& b) { return b.ShowFileNotExists(L"Kelvara", L"C:\\a b\\kelvara.chm"); }, L"Kelvara",
         L"The file C:\\a b\\kelvara.chm not exists"},
        {"FileNotExistsEmpty", [](TMsgBox& b) { return b.ShowFileNotExists(L"Kelvara", L""); }, L"Kelvara", L"The file  not exists"},
        {"DirectoryNotExists", [](TMsgBox& b) { return b.ShowDirectoryNotExists(L"T", L" d "); }, L"T",
         L"The directory  d  not exists"},
        {"DirectoryNotCreated", [](TMsgBox& b) { return b.ShowDirectoryNotCreated(L"T", L"C:\\x"); }, L"T",
         L"The directory C:\\x could not be created"},
        {"DirectoryError", [](TMsgBox& b) { return b.ShowDirectoryError(L"T", L"C:\\x"); }, L"T", L"Error opening directory: C:\\x"},
        {"ShellExecuteError", [](TMsgBox& b) { return b.ShowShellExecuteError(L"T", L"runas", L"C:\\setup.exe"); }, L"T",
         L"Shellexecute error runas C:\\setup.exe"},
        {"AskUninstall", [](TMsgBox& b) { return b.AskUninstall(L"Kelvara", &Pictures(), 0); }, L"Kelvara uninstaller",
         L"Are you sure you want to completely remove the Kelvara software and all its components from this operating system?"},
    };
    for (const Canned& c : cases) {
        SCOPED_TRACE(c.what);
        BoxView view;
        testseam::PushFormHandler([&](TForm& f) {
            view = ReadBox(f);
            Buttons(f).front()->Click();  // Ok, or Yes
        });
        TMsgBox box;
        c.call(box);
        EXPECT_EQ(view.caption, c.caption);
        EXPECT_EQ(view.labelText, c.text);
    }
    EXPECT_EQ(testseam::PendingFormHandlers(), 0);
}

TEST(MsgBoxLifetime, NewMsgBoxReleaseAndTheFormIsFreed) {
    TMsgBox* box = NewMsgBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->FocusDone);
    HWND window = nullptr;
    testseam::PushFormHandler([&](TForm& f) {
        window = f.WindowHandle();
        Buttons(f).front()->Click();
    });
    const int before = Application->ComponentCount();
    EXPECT_EQ(box->ShowOk(L"Kelvara", kText), 1);
    EXPECT_EQ(Application->ComponentCount(), before);  // freed before the call returned
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(box->Release(), 0);
    delete box;
}

}  // namespace
