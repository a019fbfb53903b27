// Keys are posted to the focused window and go through the real modal loop,
// as typed keys do.
#include <gtest/gtest.h>

#include "framework/forms.h"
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

TEST_F(KeyboardTest, AltMnemonicClicksTheButton) {
    second->SetText(L"&Second");
    testseam::PushFormHandler([](TForm& f) { PostMessageW(f.WindowHandle(), WM_SYSCHAR, L's', 1 << 29); });
    EXPECT_EQ(form->ShowModal(), 12);
}

}  // namespace
