// Shows the framework's windows for a look by eye (and a screenshot):
//   demo_controls controls | msgbox | okbox | tall | image | about | message | error | question | exists [seconds]
// The program ends by itself after the given seconds (default 6).
// demo_controls_uninstaller shows the boxes as the uninstaller builds them.
#include <windows.h>

#include <cstdio>
#include <string>

#include "demo_pictures.h"
#include "framework/dialogs.h"
#include "framework/forms.h"
#include "framework/menus.h"
#include "support/aboutbox.h"
#include "support/msgbox.h"
#include "support/txvaction_class.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvcheckbox_class.h"
#include "support/txvedit_class.h"
#include "support/txvglyph_class.h"
#include "support/txvgroupbox_class.h"
#include "support/txvimage_class.h"
#include "support/txvimagelist_class.h"
#include "support/txvlabel_class.h"
#include "support/txvlayout_class.h"
#include "support/txvmainmenu_class.h"
#include "support/txvmemo_class.h"
#include "support/txvpanel_class.h"
#include "support/txvspeedbutton_class.h"
#include "support/txvstatusbar_class.h"
#include "support/txvtext_class.h"

namespace {

template <class T>
T* Add(TUiObject* parent, TComponent* owner, const String& name) {
    auto* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

class TDemoForm : public TForm {
public:
    explicit TDemoForm(TComponent* owner) : TForm(owner) {
        SetCaption(L"Kelvara controls");
        SetPosition(TFormPosition::ScreenCenter);
        SetClientWidth(560);
        SetClientHeight(465);
        images = new TxvImageList(this);
        FillDemoPictures(*images);
        actions = new TxvActionList(this);
        actions->SetImages(images);
        auto action = [&](const String& text, int image) {
            auto* a = new TxvAction(this);
            a->SetText(text);
            a->SetImageIndex(image);
            a->SetActionList(actions);
            a->OnExecute = [this, text](TObject*) { memo->Lines()->Add(L"Command: " + text); };
            return a;
        };
        TxvAction* start = action(L"&Start", 1);
        TxvAction* stop = action(L"S&top", 2);
        TxvAction* ip = action(L"&IP Info", 3);
        TxvAction* settings = action(L"Settin&gs", 4);
        TxvAction* help = action(L"&Help", 5);
        TxvAction* about = action(L"A&bout", 6);
        TxvAction* exitAction = action(L"E&xit", 9);
        about->OnExecute = [this](TObject*) {
            TAboutBox box(this, L"Kelvara", L"1.0", images, 0);
            box.ShowModal();
            box.Release();
        };
        exitAction->OnExecute = [this](TObject*) { Close(); };

        auto* menu = new TxvMainMenu(this);
        menu->SetImages(images);
        menu->SetParent(this);
        auto item = [&](TUiObject* parent, TxvAction* a, const String& text) {
            auto* i = new TMenuItem(this);
            if (a) i->SetAction(a);
            else i->SetText(text);
            i->SetParent(parent);
            return i;
        };
        TMenuItem* server = item(menu, nullptr, L"&Server");
        item(server, start, L"");
        item(server, stop, L"");
        item(server, nullptr, L"-");
        item(server, settings, L"");
        item(server, nullptr, L"-");
        item(server, exitAction, L"");
        TMenuItem* view = item(menu, nullptr, L"&View");
        item(view, ip, L"");
        TMenuItem* helpMenu = item(menu, nullptr, L"&Help");
        item(helpMenu, help, L"");
        item(helpMenu, nullptr, L"-");
        item(helpMenu, about, L"");

        auto* bar = Add<TxvLayout>(this, this, L"xvLayout1");
        bar->SetAlign(TAlignLayout::Top);
        bar->SetHeight(49);
        int x = 0;
        int n = 1;
        for (TxvAction* a : {start, stop, ip, settings, help, exitAction}) {
            auto* b = Add<TxvSpeedButton>(bar, this, L"pBtn" + std::to_wstring(n));
            b->SetAction(a);
            b->SetBounds(x, 0, 50, 49);
            b->TextSettings()->SetVertAlign(TTextAlign::Trailing);
            b->SetHint(a->Text());
            b->SetShowHint(true);
            auto* g = Add<TxvGlyph>(b, this, L"xvGlyph" + std::to_wstring(n));
            g->SetImages(images);
            g->SetBounds(12, 3, 26, 26);
            x += (n == 5) ? 57 : 51;
            ++n;
        }
        stop->SetEnabled(false);

        auto* status = Add<TxvStatusBar>(this, this, L"xvStatusBar1");
        status->SetShowSizeGrip(true);

        auto* side = Add<TxvPanel>(this, this, L"xvPanel1");
        side->SetAlign(TAlignLayout::Left);
        side->SetWidth(250);

        auto* group = Add<TxvGroupBox>(side, this, L"gbGeneral");
        group->SetText(L"Directory Access");
        group->SetBounds(8, 8, 234, 190);
        auto* caption = Add<TxvLabel>(group, this, L"Label1");
        caption->SetText(L"Home directory:");
        caption->SetBounds(12, 22, 200, 17);
        auto* edit = Add<TxvEdit>(group, this, L"edHomeDirectory");
        edit->SetText(L"C:\\Users\\Public");
        edit->SetBounds(12, 42, 170, 22);
        auto* browse = Add<TxvButton>(group, this, L"pBtnSelectDirectory");
        browse->SetText(L"[...]");
        browse->SetBounds(188, 42, 34, 22);
        browse->OnClick = [this](TObject*) {
            String dir;
            SelectDirectory(L"Select directory for server", L"", dir);
        };
        const wchar_t* checks[] = {L"Allow create directory", L"Allow delete", L"Allow rename", L"Allow download", L"Allow upload"};
        for (int i = 0; i < 5; ++i) {
            auto* c = Add<TxvCheckBox>(group, this, L"chk" + std::to_wstring(i));
            c->SetText(checks[i]);
            c->SetBounds(12, 74 + i * 22, 200, 19);
            c->SetIsChecked(i % 2 == 0);
        }

        auto* picture = Add<TxvImage>(side, this, L"imgPicture");
        picture->SetBounds(8, 210, 64, 64);
        picture->Bitmap()->Assign(images->Bitmap(TSize{64, 64}, 0));
        auto* name = Add<TxvLabel>(side, this, L"lblProduct");
        name->SetText(L"Kelvara SFTP server, a label that wraps over two lines");
        name->SetBounds(80, 210, 160, 34);
        auto* link = Add<TxvText>(side, this, L"txtLink");
        link->SetAutoSize(true);
        link->TextSettings()->SetFontColor(0xFF0000FF);
        link->TextSettings()->SetHorzAlign(TTextAlign::Leading);
        link->TextSettings()->SetWordWrap(false);
        link->TextSettings()->Font()->SetStyle(TFontStyle::Underline);
        link->SetText(L"https://www.kelvara.example");
        link->Position()->SetPoint(80, 250);
        auto* save = Add<TxvButton>(side, this, L"btnSave");
        save->SetText(L"&Save");
        save->SetBounds(80, 290, 80, 22);
        save->SetDefault(true);
        auto* cancel = Add<TxvButton>(side, this, L"btnCancel");
        cancel->SetText(L"&Cancel");
        cancel->SetBounds(164, 290, 80, 22);

        memo = Add<TxvMemo>(this, this, L"pMemoInfo");
        memo->SetAlign(TAlignLayout::Client);
        memo->Margins()->SetTop(4);
        memo->SetReadOnly(true);
        for (int i = 1; i <= 40; ++i) memo->Lines()->Add(L"[" + std::to_wstring(i) + L"] The client has been connected");
        DoCreate();
    }

    TxvImageList* images = nullptr;
    TxvActionList* actions = nullptr;
    TxvMemo* memo = nullptr;
};

}  // namespace

int Demo(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
    try {
        return Demo(argc, argv);
    } catch (const Exception& e) {
        fwprintf(stderr, L"demo: %ls\n", e.Message().c_str());
        return 1;
    }
}

int Demo(int argc, wchar_t** argv) {
    const String what = argc > 1 ? argv[1] : L"controls";
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 6;
    Application->Initialize();
    // End by ourselves: the demo runs unattended under the screenshot script.
    SetTimer(nullptr, 0, static_cast<UINT>(seconds * 1000), [](HWND, UINT, UINT_PTR, DWORD) { ExitProcess(0); });
    TxvImageList images(nullptr);
    FillDemoPictures(images);
    TMsgBox box;
    if (what == L"controls") {
        TDemoForm* form = nullptr;
        Application->CreateForm(form);
        Application->Run();
    } else if (what == L"msgbox") {
        box.AskYesNo(L"Kelvara", L"Do you want to stop the server and leave the program now?");
    } else if (what == L"okbox") {
        box.ShowFileNotExists(L"Kelvara", L"C:\\Program Files\\Kelvara\\kelvara.chm");
    } else if (what == L"tall") {
        box.ShowOkTall(L"Kelvara", L"The installation has finished.");
    } else if (what == L"image") {
        box.AskUninstall(L"Kelvara", &images, 0);
    } else if (what == L"about") {
        TAboutBox about(nullptr, L"Kelvara", L"1.0", &images, 0);
        about.ShowModal();
    } else if (what == L"question") {
        box.AskYesNo(L"tarnwick uninstall", L" Are you sure you want to completely remove Kelvara version 1.0 and all of its components?");
    } else if (what == L"exists") {
        box.AskYesNo(L"Kelvara", L"The directory: C:\\Users\\Public\\Documents\\Kelvara installations of the accounting "
                                 L"department\\SFTP servers and all their settings\\Kelvara already exists. Do you want to use "
                                 L"that folder to install this software?");
    } else if (what == L"message") {
        TDialogServiceSync::ShowMessage(L"Error to execute open web page: https://www.kelvara.example");
    } else if (what == L"error") {
        Application->ShowException(Exception(L"Address already in use"));
    }
    return 0;
}
