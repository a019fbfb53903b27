#include <gtest/gtest.h>

#include <map>

#include "demo_pictures.h"
#include "framework/forms.h"
#include "framework/imagelist.h"
#include "framework/stdctrls.h"
#include "framework/testseam.h"
#include "support/aboutbox.h"
#include "support/developerinfo.h"
#include "support/txvbutton_class.h"
#include "support/txvimage_class.h"
#include "support/txvlabel_class.h"
#include "support/txvtext_class.h"

namespace {

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override { FillDemoPictures(images); }
    void TearDown() override {
        EXPECT_EQ(testseam::PendingFormHandlers(), 0);
        testseam::ClearFormHandlers();
    }
    static TxvText* Link(TForm& f, int y) {
        for (int i = 0; i < f.ComponentCount(); ++i)
            if (auto* t = dynamic_cast<TxvText*>(f.Components(i)); t && t->Position()->Y() == y) return t;
        return nullptr;
    }
    TImageList images{nullptr};
};

TEST_F(AboutBoxTest, ShowsProductVersionAndContactsAndClosesWithOne) {
    std::map<std::pair<int, int>, String> labels;
    TxvButton* close = nullptr;
    TAboutBox box(nullptr, L"Kelvara", L"1.0", &images, 0);
    ASSERT_NE(box.Form, nullptr);
    EXPECT_EQ(box.Form->Caption(), L"About me");
    testseam::PushFormHandler([&](TForm& f) {
        for (int i = 0; i < f.ComponentCount(); ++i) {
            if (auto* l = dynamic_cast<TLabel*>(f.Components(i))) labels[std::make_pair(l->Position()->X(), l->Position()->Y())] = l->Text();
            if (auto* b = dynamic_cast<TxvButton*>(f.Components(i))) close = b;
            if (auto* img = dynamic_cast<TxvImage*>(f.Components(i))) {
                EXPECT_EQ(img->Bitmap()->Width(), 105);
                EXPECT_EQ(img->BoundsRect().Left, 7);
                EXPECT_EQ(img->BoundsRect().Top, 31);
            }
        }
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->Text(), L"&Close");
        EXPECT_EQ(close->Position()->X(), 154);
        EXPECT_EQ(close->Position()->Y(), 175);
        EXPECT_EQ(close->Width(), 75);
        // 400 by 250 is the window's size, title bar and frame included; the
        // button lies inside the client area.
        RECT window, client;
        GetWindowRect(f.WindowHandle(), &window);
        GetClientRect(f.WindowHandle(), &client);
        EXPECT_EQ(window.right - window.left, 400);
        EXPECT_EQ(window.bottom - window.top, 250);
        EXPECT_LE(close->Position()->X() + close->Width(), client.right);
        EXPECT_LE(close->Position()->Y() + close->Height(), client.bottom);
        TxvText* mail = Link(f, 110);
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(mail->TextSettings()->FontColor(), 0xFF0000FFu);
        EXPECT_TRUE(mail->TextSettings()->Font()->Style() & TFontStyle::Underline);
        close->Click();
    });
    EXPECT_EQ(box.ShowModal(), 1);
    TDeveloperInfo info(nullptr);
    EXPECT_EQ(labels[std::make_pair(122, 28)], L"Kelvara");
    EXPECT_EQ(labels[std::make_pair(122, 46)], L"version 1.0");
    EXPECT_EQ(labels[std::make_pair(122, 92)], L"Programmed by:");
    EXPECT_EQ(labels[std::make_pair(220, 92)], info.GetAuthorName());
    EXPECT_EQ(labels[std::make_pair(122, 110)], L"E-Mail:");
    EXPECT_EQ(labels[std::make_pair(220, 110)], info.GetEMail());
    EXPECT_EQ(labels[std::make_pair(122, 128)], L"Web Page:");
    EXPECT_EQ(labels[std::make_pair(220, 128)], info.GetWebPage());
    EXPECT_EQ(box.Release(), 0);
}

TEST_F(AboutBoxTest, CloseBoxGivesAnotherResultAndEmptyVersionShowsTheWordAlone) {
    String version;
    testseam::PushFormHandler([&](TForm& f) {
        for (int i = 0; i < f.ComponentCount(); ++i)
            if (auto* l = dynamic_cast<TxvLabel*>(f.Components(i)); l && l->Position()->Y() == 46) version = l->Text();
        testseam::PressCloseBox(f);
    });
    TAboutBox box(nullptr, L"Kelvara", L"", &images, 3);
    EXPECT_NE(box.ShowModal(), 1);
    EXPECT_EQ(version, L"version ");
}

TEST_F(AboutBoxTest, LinksOpenThroughTheShellAndAFailureIsShownWhileTheBoxStays) {
    std::vector<String> opened;
    INT_PTR answer = 42;
    testseam::ScopedShellExecute shell([&](HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR params, LPCWSTR dir, INT show) {
        EXPECT_STREQ(verb, L"open");
        EXPECT_EQ(params, nullptr);
        EXPECT_EQ(dir, nullptr);
        EXPECT_EQ(show, SW_SHOWNORMAL);
        opened.push_back(file);
        return reinterpret_cast<HINSTANCE>(answer);
    });
    TDeveloperInfo info(nullptr);
    std::vector<String> errors;
    auto answerMessage = [&errors](TForm& f) {
        errors.push_back(static_cast<TLabel*>(testseam::FindControl(f, L"lblMessage"))->Text());
        testseam::FindControl(f, L"btnOk")->Click();
    };
    testseam::PushFormHandler([&](TForm& f) {
        SendMessageW(Link(f, 110)->WindowHandle(), WM_LBUTTONUP, 0, 0);  // a click on the e-mail link
        Link(f, 128)->Click();
        answer = 2;  // file not found: a message, answered by the next handler
        testseam::PushFormHandler(answerMessage);
        Link(f, 128)->Click();
        EXPECT_TRUE(f.Visible());
        testseam::PushFormHandler(answerMessage);
        Link(f, 110)->Click();  // the links stay usable
        testseam::PressCloseBox(f);
    });
    TAboutBox box(nullptr, L"Kelvara", L"1.0", &images, 0);
    box.ShowModal();
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], L"mailto:" + info.GetEMail());
    EXPECT_EQ(opened[1], info.GetWebPage());
    EXPECT_EQ(opened[3], L"mailto:" + info.GetEMail());
    EXPECT_EQ(errors, (std::vector<String>{L"Error to execute open web page: " + info.GetWebPage(),
                                           L"Error to execute open E-Mail: " + info.GetEMail()}));
}

TEST(DeveloperInfo, CopiesAndReleaseAndOpenWebPageReturnZeroEvenOnFailure) {
    testseam::ScopedShellExecute shell([](auto...) { return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(31)); });
    TComponent owner(nullptr);
    TDeveloperInfo info(&owner);
    std::unique_ptr<TDeveloperInfo> copy(NewDeveloperInfo(&info));
    EXPECT_EQ(copy->Owner, &owner);
    EXPECT_EQ(copy->GetWebPage(), info.GetWebPage());
    EXPECT_FALSE(info.GetEMail2().empty());
    EXPECT_FALSE(info.GetPhone().empty());
    EXPECT_FALSE(info.GetSocialPage().empty());
    EXPECT_FALSE(info.GetSocialHandle().empty());
    testseam::PushFormHandler([](TForm& f) { testseam::FindControl(f, L"btnOk")->Click(); });
    EXPECT_EQ(info.OpenWebPage(), 0);
    EXPECT_EQ(info.Release(), 0);
    EXPECT_EQ(testseam::PendingFormHandlers(), 0);
}

TEST(AboutBoxCopy, NewAboutBoxBuildsItsOwnForm) {
    TImageList images(nullptr);
    TAboutBox box(nullptr, L"tarnwick Installer", L"1.0", &images, 0);
    std::unique_ptr<TAboutBox> copy(NewAboutBox(&box));
    EXPECT_EQ(copy->ProductName, L"tarnwick Installer");
    EXPECT_EQ(copy->ImageList, &images);
    EXPECT_NE(copy->Form, box.Form);
    EXPECT_NE(copy->Info, box.Info);
}

}  // namespace
