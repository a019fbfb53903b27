#include <gtest/gtest.h>

#include "framework/actions.h"
#include "framework/forms.h"
#include "framework/imagelist.h"
#include "framework/layouts.h"
#include "framework/memo.h"
#include "framework/menus.h"
#include "framework/objects.h"
#include "framework/stdctrls.h"

namespace {

RECT ClientRectOf(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

RECT RectInParent(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(Layout, MainWindowBarsAndClientAreaFitTheClientSize) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    auto* menu = new TMainMenu(form.get());
    menu->SetParent(form.get());
    auto* item = new TMenuItem(form.get());
    item->SetText(L"&Server");
    item->SetParent(menu);
    form->SetClientWidth(329);
    form->SetClientHeight(465);
    auto* bar = new TLayout(form.get());
    bar->SetParent(form.get());
    bar->SetAlign(TAlignLayout::Top);
    bar->SetHeight(49);
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetAlign(TAlignLayout::Client);
    memo->Margins()->SetTop(4);
    auto* status = new TStatusBar(form.get());
    status->SetParent(form.get());

    RECT client = ClientRectOf(form->WindowHandle());
    EXPECT_EQ(client.right, 329);
    EXPECT_EQ(client.bottom, 465);  // below the menu bar
    EXPECT_NE(GetMenu(form->WindowHandle()), nullptr);
    EXPECT_EQ(bar->BoundsRect().Top, 0);
    EXPECT_EQ(bar->Width(), 329);
    EXPECT_EQ(status->Align(), TAlignLayout::Bottom);
    EXPECT_EQ(status->Position()->Y(), 465 - 22);
    const RECT m = RectInParent(memo->WindowHandle());
    EXPECT_EQ(m.top, 53);
    EXPECT_EQ(m.bottom, 465 - 22);
    EXPECT_EQ(m.right - m.left, 329);

    // Resizing the window lays the children out again.
    form->SetClientHeight(300);
    EXPECT_EQ(status->Position()->Y(), 300 - 22);
    EXPECT_EQ(memo->Height(), 300 - 22 - 53);
}

TEST(Layout, CenteredControlKeepsItsSize) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    form->SetClientWidth(366);
    form->SetClientHeight(162);
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetAlign(TAlignLayout::Center);
    label->SetBounds(8, 16, 332, 70);
    EXPECT_EQ(label->Position()->X(), 17);
    EXPECT_EQ(label->Position()->Y(), 46);
    EXPECT_EQ(label->Width(), 332);
    EXPECT_EQ(label->Height(), 70);
}

TEST(Memo, LinesAddClearTextAndUserTyping) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    auto* memo = new TMemo(form.get());
    memo->Lines()->Add(L"before the window");
    memo->SetParent(form.get());
    memo->Lines()->Add(L"second");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ((*memo->Lines())[1], L"second");
    EXPECT_EQ(memo->Lines()->Text(), L"before the window\r\nsecond\r\n");
    wchar_t shown[100] = {};
    GetWindowTextW(memo->WindowHandle(), shown, 100);
    EXPECT_STREQ(shown, L"before the window\r\nsecond");
    EXPECT_THROW((*memo->Lines())[2], Exception);

    // What the user types is in the lines.
    SendMessageW(memo->WindowHandle(), EM_SETSEL, 0, -1);
    SendMessageW(memo->WindowHandle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"typed\r\nby hand"));
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Strings(0), L"typed");

    memo->Lines()->Clear();
    EXPECT_EQ(memo->Lines()->Count(), 0);
    EXPECT_EQ(GetWindowTextLengthW(memo->WindowHandle()), 0);
}

TEST(Memo, ManyLinesStayWholeAndTheEndIsShown) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetReadOnly(true);
    memo->SetBounds(0, 0, 300, 100);
    const int count = 5000;
    for (int i = 0; i < count; ++i) memo->Lines()->Add(L"line " + std::to_wstring(i));
    EXPECT_EQ(memo->Lines()->Count(), count);
    EXPECT_EQ(SendMessageW(memo->WindowHandle(), EM_GETLINECOUNT, 0, 0), count);
    const LRESULT firstVisible = SendMessageW(memo->WindowHandle(), EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(firstVisible, count - 20);  // scrolled to the end
    wchar_t last[32] = {};
    *reinterpret_cast<WORD*>(last) = 31;
    const LRESULT n = SendMessageW(memo->WindowHandle(), EM_GETLINE, count - 1, reinterpret_cast<LPARAM>(last));
    EXPECT_EQ(String(last, static_cast<std::size_t>(n)), L"line 4999");
}

TEST(Memo, ALongLineKeepsTheViewAtItsStart) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetReadOnly(true);
    memo->SetBounds(0, 0, 200, 100);
    memo->Lines()->Add(L"short");
    memo->Lines()->Add(L"a line much longer than the memo is wide, so it would scroll sideways");
    HWND hwnd = memo->WindowHandle();
    // The character at the left edge of the first visible line is its first one.
    const LRESULT corner = SendMessageW(hwnd, EM_CHARFROMPOS, 0, MAKELPARAM(4, 4));
    const LRESULT firstVisible = SendMessageW(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_EQ(LOWORD(corner), SendMessageW(hwnd, EM_LINEINDEX, firstVisible, 0));
}

TEST(Memo, CopyToClipboardCopiesTheSelection) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->Lines()->Add(L"Ethernet: 10.0.0.5");
    memo->Lines()->Add(L"Loopback: 127.0.0.1");
    memo->SelectAll();
    memo->CopyToClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    String text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(text, L"Ethernet: 10.0.0.5\r\nLoopback: 127.0.0.1");
}

TEST(Actions, LinkedButtonAndMenuItemFollowTheAction) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    auto* images = new TImageList(form.get());
    images->Add(TBitmap(16, 16));
    images->Add(TBitmap(16, 16));
    auto* list = new TActionList(form.get());
    list->SetImages(images);
    auto* action = new TAction(form.get());
    action->SetText(L"&Start");
    action->SetImageIndex(1);
    action->SetActionList(list);
    int runs = 0;
    action->OnExecute = [&](TObject*) { ++runs; };

    auto* button = new TSpeedButton(form.get());
    button->SetParent(form.get());
    button->SetAction(action);
    auto* glyph = new TGlyph(form.get());
    glyph->SetParent(button);
    glyph->SetImages(images);
    EXPECT_EQ(button->Text(), L"&Start");
    EXPECT_EQ(button->EffectiveImageIndex(), 1);
    EXPECT_EQ(glyph->EffectiveImageIndex(), 1);  // the glyph shows the action's picture
    EXPECT_EQ(button->Images(), images);

    auto* menu = new TMainMenu(form.get());
    menu->SetParent(form.get());
    auto* top = new TMenuItem(form.get());
    top->SetText(L"&Server");
    top->SetParent(menu);
    auto* item = new TMenuItem(form.get());
    item->SetAction(action);
    item->SetParent(top);
    auto* separator = new TMenuItem(form.get());
    separator->SetText(L"-");
    separator->SetParent(top);

    HMENU bar = GetMenu(form->WindowHandle());
    ASSERT_NE(bar, nullptr);
    HMENU sub = GetSubMenu(bar, 0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(GetMenuItemCount(sub), 2);
    wchar_t text[64] = {};
    GetMenuStringW(sub, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&Start");
    EXPECT_TRUE(GetMenuState(sub, 1, MF_BYPOSITION) & MF_SEPARATOR);

    button->Click();
    SendMessageW(form->WindowHandle(), WM_COMMAND, item->CommandId(), 0);  // the menu command
    EXPECT_EQ(runs, 2);

    action->SetEnabled(false);
    sub = GetSubMenu(GetMenu(form->WindowHandle()), 0);
    EXPECT_TRUE(GetMenuState(sub, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(button->Enabled());
    // A button disabled by code leaves the action alone.
    action->SetEnabled(true);
    button->SetEnabled(false);
    EXPECT_TRUE(action->Enabled());

    delete action;  // clients drop their link
    EXPECT_EQ(button->Action(), nullptr);
    EXPECT_EQ(item->Action(), nullptr);
}

TEST(ImageList, DeliversScaledPicturesAndNothingOutsideTheList) {
    TImageList images(nullptr);
    TBitmap red(32, 32);
    red.Clear(0xFFFF0000);
    EXPECT_EQ(images.Add(red), 0);
    TBitmap* scaled = images.Bitmap(TSize{89, 81}, 0);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->Width(), 89);
    EXPECT_EQ(scaled->Height(), 81);
    EXPECT_EQ(scaled->Pixel(44, 40), 0xFFFF0000u);
    EXPECT_EQ(images.Bitmap(TSize{16, 16}, 1), nullptr);
    EXPECT_EQ(images.Bitmap(TSize{16, 16}, -1), nullptr);
    TImage image(nullptr);
    image.Bitmap()->Assign(images.Bitmap(TSize{16, 16}, 5));
    EXPECT_TRUE(image.Bitmap()->IsEmpty());
}

TEST(Bitmap, LoadsAnIconWithItsAlpha) {
    TBitmap b;
    ASSERT_TRUE(b.LoadFromIcon(LoadIconW(nullptr, IDI_ERROR), 32));
    EXPECT_EQ(b.Width(), 32);
    EXPECT_EQ(b.Pixel(0, 0) >> 24, 0u);       // the corner is transparent
    EXPECT_EQ(b.Pixel(16, 16) >> 24, 0xFFu);  // the middle is opaque
}

TEST(Label, AutoSizeFitsTheText) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetAutoSize(true);
    label->TextSettings()->SetWordWrap(false);
    label->SetText(L"Programmed by:");
    const int shortWidth = label->Width();
    label->SetText(L"Programmed by: somebody with a long name");
    EXPECT_GT(label->Width(), shortWidth);
    EXPECT_GT(label->Height(), 8);
    EXPECT_LT(label->Height(), 40);
}

}  // namespace
