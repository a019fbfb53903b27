// Keys are posted to the focused window and go through the real modal loop,
// as typed keys do.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "framework/forms.h"
#include "framework/menus.h"
#include "framework/radiobutton.h"
#include "framework/stdctrls.h"
#include "framework/testseam.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(TForm::CreateNew(nullptr));
        edit = new TEdit(form.get());
        edit->SetName(L"edName");
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 100, 22);
        first = AddButton(L"btnFirst", 11, 10);
        second = AddButton(L"btnSecond", 12, 100);
    }
    void TearDown() override {
        EXPECT_EQ(testseam::PendingFormHandlers(), 0);
        testseam::ClearFormHandlers();
    }
    TButton* AddButton(const String& name, TModalResult result, int x) {
        auto* b = new TButton(form.get());
        b->SetName(name);
        b->SetParent(form.get());
        b->SetText(name);
        b->SetModalResult(result);
        b->SetBounds(x, 50, 80, 22);
        return b;
    }
    // Focuses control, then posts the keys in order.
    void Answer(TControl* control, std::initializer_list<WORD> keys) {
        std::vector<WORD> list(keys);
        testseam::PushFormHandler([control, list](TForm&) {
            control->SetFocus();
            for (WORD key : list) testseam::PostKeyToFocus(key);
        });
    }
    std::unique_ptr<TForm> form;
    TEdit* edit = nullptr;
    TButton* first = nullptr;
    TButton* second = nullptr;
};

TEST_F(KeyboardTest, EnterAndSpaceClickTheFocusedButton) {
    Answer(second, {VK_RETURN});
    EXPECT_EQ(form->ShowModal(), 12);
    Answer(first, {VK_SPACE});
    EXPECT_EQ(form->ShowModal(), 11);
}

TEST_F(KeyboardTest, EscapeWithoutCancelButtonDoesNothing) {
    Answer(second, {VK_ESCAPE, VK_RETURN});
    EXPECT_EQ(form->ShowModal(), 12);  // Escape did not end the loop
}

TEST_F(KeyboardTest, EnterAndEscapeInAnEditPressDefaultAndCancelButtons) {
    first->SetDefault(true);
    second->SetCancel(true);
    Answer(edit, {VK_RETURN});
    EXPECT_EQ(form->ShowModal(), 11);
    Answer(edit, {VK_ESCAPE});
    EXPECT_EQ(form->ShowModal(), 12);
}

TEST_F(KeyboardTest, TabFollowsTabOrderAndWraps) {
    second->SetTabOrder(0);  // second, edit, first
    EXPECT_EQ(second->TabOrder(), 0);
    EXPECT_EQ(edit->TabOrder(), 1);
    EXPECT_EQ(first->TabOrder(), 2);
    testseam::PushFormHandler([&](TForm& f) {
        EXPECT_EQ(f.Focused(), second);
        testseam::PostKeyToFocus(VK_TAB);
        Application->ProcessMessages();
        EXPECT_EQ(f.Focused(), edit);
        testseam::PostKeyToFocus(VK_TAB);
        Application->ProcessMessages();
        EXPECT_EQ(f.Focused(), first);
        testseam::PostKeyToFocus(VK_TAB);
        Application->ProcessMessages();
        EXPECT_EQ(f.Focused(), second);
        testseam::PostKeyToFocus(VK_RETURN);
    });
    EXPECT_EQ(form->ShowModal(), 12);
}

// Alt+letter as TranslateMessage makes it from a typed key.
void PostAltLetter(TForm& f, wchar_t letter) { PostMessageW(f.WindowHandle(), WM_SYSCHAR, letter, 1 << 29); }

TEST_F(KeyboardTest, AltMnemonicClicksTheButton) {
    second->SetText(L"&Second");
    testseam::PushFormHandler([](TForm& f) { PostAltLetter(f, L's'); });
    EXPECT_EQ(form->ShowModal(), 12);
}

// As in Windows' dialogs: a letter that several controls share moves the
// focus through them in tab order (disabled ones skipped) and presses none.
TEST_F(KeyboardTest, SharedAltMnemonicMovesTheFocusAndPressesNothing) {
    int pressed = 0;
    first->SetText(L"&Next");
    first->OnClick = [&pressed](TObject*) { ++pressed; };
    second->SetText(L"&Quit");
    auto* option = new TRadioButton(form.get());
    option->SetParent(form.get());
    option->SetBounds(10, 80, 150, 19);
    option->SetText(L"I do &not agree");
    auto* disabled = new TButton(form.get());
    disabled->SetParent(form.get());
    disabled->SetBounds(10, 100, 80, 22);
    disabled->SetText(L"&Never");
    disabled->SetEnabled(false);
    disabled->OnClick = [&pressed](TObject*) { ++pressed; };
    first->SetTabOrder(3);  // edit, second, option, first, disabled
    testseam::PushFormHandler([&](TForm& f) {
        edit->SetFocus();
        for (TControl* expected : {static_cast<TControl*>(option), static_cast<TControl*>(first),
                                   static_cast<TControl*>(option)}) {
            PostAltLetter(f, L'n');
            Application->ProcessMessages();
            EXPECT_EQ(f.Focused(), expected);
        }
        EXPECT_FALSE(option->IsChecked());
        PostAltLetter(f, L'q');  // a letter of one control still presses it
    });
    EXPECT_EQ(form->ShowModal(), 12);
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(option->IsChecked());
}

TEST_F(KeyboardTest, ToolBarButtonsHaveNoAltMnemonic) {
    second->SetText(L"&Second");
    bool tool = false;
    auto* speed = new TSpeedButton(form.get());
    speed->SetParent(form.get());
    speed->SetBounds(200, 10, 50, 49);
    speed->SetText(L"&Go");
    speed->OnClick = [&tool](TObject*) { tool = true; };
    testseam::PushFormHandler([](TForm& f) {
        PostAltLetter(f, L'g');
        PostAltLetter(f, L's');  // ends the loop
    });
    EXPECT_EQ(form->ShowModal(), 12);
    EXPECT_FALSE(tool);
}

// Types a letter into a menu once it is open, as a person would: the menu
// bar opens its menu only after the key that chose it, so a letter posted
// with that key would come too early. If no menu opens at all, Escape and
// Alt+Q end the modal loop after a while instead.
constexpr UINT_PTR kGiveUpTimer = 77;

LRESULT CALLBACK TypeIntoOpenMenu(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR letter) {
    if (msg == WM_INITMENUPOPUP) PostMessageW(hwnd, WM_CHAR, static_cast<WPARAM>(letter), 1);
    if (msg == WM_TIMER && wParam == kGiveUpTimer) {
        KillTimer(hwnd, kGiveUpTimer);
        testseam::PostKey(hwnd, VK_ESCAPE);
        testseam::PostKey(hwnd, VK_ESCAPE);
        PostMessageW(hwnd, WM_SYSCHAR, L'q', 1 << 29);
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

TEST_F(KeyboardTest, AltLetterInAWindowWithAMenuBarOpensTheMenu) {
    std::vector<String> clicked;
    auto record = [&clicked](const String& what) { return [&clicked, what](TObject*) { clicked.push_back(what); }; };
    auto* menu = new TMainMenu(form.get());
    menu->SetParent(form.get());
    auto* server = new TMenuItem(form.get());
    server->SetParent(menu);
    server->SetText(L"&Server");
    auto* start = new TMenuItem(form.get());
    start->SetParent(server);
    start->SetText(L"&Start");
    start->OnClick = record(L"Start item");
    auto* stop = new TMenuItem(form.get());
    stop->SetParent(server);
    stop->SetText(L"S&top");
    stop->OnClick = [this, &clicked](TObject*) {
        clicked.push_back(L"Stop item");
        form->SetModalResult(7);
    };
    // Controls whose mnemonics the menu bar's "&Server" shadows.
    auto* speed = new TSpeedButton(form.get());
    speed->SetParent(form.get());
    speed->SetBounds(200, 10, 50, 49);
    speed->SetText(L"&Start");
    speed->OnClick = record(L"Start button");
    first->SetText(L"&Send");
    first->OnClick = record(L"Send button");
    second->SetText(L"&Quit");  // no menu has q: the button keeps it
    testseam::PushFormHandler([](TForm& f) {
        SetWindowSubclass(f.WindowHandle(), TypeIntoOpenMenu, 1, L't');
        SetTimer(f.WindowHandle(), kGiveUpTimer, 10000, nullptr);
        PostAltLetter(f, L's');  // Server, then t: Stop
    });
    EXPECT_EQ(form->ShowModal(), 7);
    EXPECT_EQ(clicked, std::vector<String>{L"Stop item"});
    KillTimer(form->WindowHandle(), kGiveUpTimer);
    RemoveWindowSubclass(form->WindowHandle(), TypeIntoOpenMenu, 1);
}

}  // namespace
