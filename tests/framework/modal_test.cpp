#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/forms.h"
#include "framework/stdctrls.h"
#include "framework/testseam.h"

namespace {

class ModalTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(testseam::PendingFormHandlers(), 0);
        testseam::ClearFormHandlers();
    }
};

TButton* AddButton(TForm* form, const String& name, TModalResult result, int x) {
    auto* b = new TButton(form);
    b->SetName(name);
    b->SetParent(form);
    b->SetText(name);
    b->SetModalResult(result);
    b->Position()->SetPoint(x, 10);
    return b;
}

TEST_F(ModalTest, EventsRunInOrderAndTheClickedButtonGivesTheResult) {
    std::vector<std::string> events;
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    form->OnCreate = [&](TObject*) { events.push_back("create"); };
    form->OnShow = [&](TObject*) { events.push_back("show"); };
    form->OnActivate = [&](TObject*) { events.push_back("activate"); };
    form->OnClose = [&](TObject*, TCloseAction&) { events.push_back("close"); };
    AddButton(form.get(), L"btnOk", mrOk, 10);
    testseam::PushFormHandler([&](TForm& f) {
        events.push_back("handler");
        EXPECT_TRUE(f.Visible());
        EXPECT_TRUE(f.IsModal());
        testseam::FindControl(f, L"btnOk")->Click();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(events, (std::vector<std::string>{"create", "show", "activate", "handler", "close"}));
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->IsModal());
}

TEST_F(ModalTest, CloseBoxEndsWithCancelUnlessOnCloseRefuses) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    AddButton(form.get(), L"btnYes", mrYes, 10);
    int closes = 0;
    form->OnClose = [&](TObject*, TCloseAction& action) {
        if (++closes == 1) action = TCloseAction::caNone;  // the first close is refused
    };
    testseam::PushFormHandler([](TForm& f) {
        testseam::PressCloseBox(f);
        testseam::PressCloseBox(f);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(closes, 2);
}

TEST_F(ModalTest, OtherWindowsAreDisabledWhileModalAndEnabledAfter) {
    std::unique_ptr<TForm> main(TForm::CreateNew(nullptr));
    main->SetCaption(L"main");
    main->Show();
    std::unique_ptr<TForm> dialog(TForm::CreateNew(main.get()));
    AddButton(dialog.get(), L"btnOk", mrOk, 10);
    bool enabledDuring = true;
    HWND ownerDuring = nullptr;
    testseam::PushFormHandler([&](TForm& f) {
        enabledDuring = IsWindowEnabled(main->WindowHandle());
        ownerDuring = GetWindow(f.WindowHandle(), GW_OWNER);
        testseam::FindControl(f, L"btnOk")->Click();
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(ownerDuring, main->WindowHandle());
    EXPECT_TRUE(IsWindowEnabled(main->WindowHandle()));
    main->Hide();
}

TEST_F(ModalTest, NestedModalFormsAreAnsweredInOrder) {
    std::unique_ptr<TForm> outer(TForm::CreateNew(nullptr));
    TButton* open = AddButton(outer.get(), L"btnOpen", mrNone, 10);
    AddButton(outer.get(), L"btnDone", mrOk, 100);
    int innerResult = -1;
    open->OnClick = [&](TObject*) {
        std::unique_ptr<TForm> inner(TForm::CreateNew(outer.get()));
        AddButton(inner.get(), L"btnNo", mrNo, 10);
        innerResult = inner->ShowModal();
    };
    testseam::PushFormHandler([](TForm& f) {
        testseam::FindControl(f, L"btnOpen")->Click();  // runs the inner form to its end
        testseam::FindControl(f, L"btnDone")->Click();
    });
    testseam::PushFormHandler([](TForm& f) { testseam::FindControl(f, L"btnNo")->Click(); });
    EXPECT_EQ(outer->ShowModal(), mrOk);
    EXPECT_EQ(innerResult, mrNo);
}

TEST_F(ModalTest, ExceptionOfAHandlerIsShownAndTheLoopGoesOn) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    TButton* fail = AddButton(form.get(), L"btnFail", mrNone, 10);
    fail->OnClick = [](TObject*) { throw Exception(L"Address already in use"); };
    AddButton(form.get(), L"btnOk", mrOk, 100);
    String shown;
    testseam::PushFormHandler([](TForm& f) {
        // A real click goes through the window procedure, as a user's does.
        SendMessageW(testseam::FindControl(f, L"btnFail")->WindowHandle(), BM_CLICK, 0, 0);
        testseam::FindControl(f, L"btnOk")->Click();
    });
    testseam::PushFormHandler([&](TForm& f) {
        EXPECT_EQ(f.Name(), L"ErrorDialog");
        shown = static_cast<TLabel*>(testseam::FindControl(f, L"lblMessage"))->Text();
        testseam::FindControl(f, L"btnOk")->Click();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(shown, L"Address already in use");
}

TEST_F(ModalTest, SettingModalResultFromCodeEndsTheLoopAndOnCreateRunsOnce) {
    int creates = 0;
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    form->OnCreate = [&](TObject*) { ++creates; };
    for (TModalResult wanted : {mrYes, mrNo}) {
        testseam::PushFormHandler([wanted](TForm& f) { f.SetModalResult(wanted); });
        EXPECT_EQ(form->ShowModal(), wanted);
    }
    EXPECT_EQ(creates, 1);
}

}  // namespace
