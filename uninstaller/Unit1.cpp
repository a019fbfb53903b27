#include "uninstaller/Unit1.h"

#include <windows.h>

#include "framework/graphics.h"
#include "framework/ioutils.h"
#include "support/aboutbox.h"
#include "support/msgbox.h"
#include "support/shellrun.h"
#include "framework/componentbuild.h"
#include "uninstaller/installlog.h"
#include "uninstaller/program.h"
#include "uninstaller/removalscope.h"
#include "uninstaller/uninstallersettings.h"

void LoadUninstallerPictures(TCustomImageList& images)
{
    for (int index = 0; index <= 3; ++index) {
        TBitmap picture;
        picture.LoadFromResource(L"IMAGE" + std::to_wstring(index));
        images.Add(picture);
    }
}

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner)
{
    SetName(L"Form1");
    SetCaption(L"Form1");
    SetBorderStyle(TFormBorderStyle::Single);
    SetPosition(TFormPosition::ScreenCenter);
    SetClientWidth(364);
    SetClientHeight(155);

    pImageList = CreateComponent<TxvImageList>(this, nullptr, L"pImageList");
    LoadUninstallerPictures(*pImageList);
    pActionList = CreateComponent<TxvActionList>(this, nullptr, L"pActionList");
    pActionList->SetImages(pImageList);
    auto action = [this](const wchar_t* name, const wchar_t* text, int image, void (TForm1::*handler)(TObject*)) {
        return CreateAction<TxvAction>(this, pActionList, name, text,
                                       [this, handler](TObject* Sender) { (this->*handler)(Sender); }, image);
    };
    actionUninstall = action(L"actionUninstall", L"&Uninstall", 2, &TForm1::actionUninstallExecute);
    actionExit = action(L"actionExit", L"E&xit", 3, &TForm1::actionExitExecute);
    actionAboutMe = action(L"actionAboutMe", L"A&bout me", 1, &TForm1::actionAboutMeExecute);

    xvPanel1 = CreateComponent<TxvPanel>(this, this, L"xvPanel1");
    xvPanel1->SetHeight(113);
    xvPanel1->SetAlign(TAlignLayout::Top);
    xvPanel1->SetStyleLookup(L"panelstyle");
    xvGlyph1 = CreateControlAt<TxvGlyph>(this, xvPanel1, L"xvGlyph1", 11, 11, 89, 86);
    xvGlyph1->SetImages(pImageList);
    xvGlyph1->SetImageIndex(0);
    LabelMessage = CreateControlAt<TxvLabel>(this, xvPanel1, L"LabelMessage", 108, 16, 244, 81);
    LabelMessage->SetAutoSize(false);
    LabelMessage->TextSettings()->SetWordWrap(true);
    LabelMessage->TextSettings()->SetVertAlign(TTextAlign::Leading);

    // About is wider for its longer text; the other two keep a gap of 8.
    auto button = [this](const wchar_t* name, TxvAction* action, int x, int width, int tabOrder) {
        TxvButton* created = CreateControlAt<TxvButton>(this, this, name, x, 121, width, 22);
        created->SetAction(action);
        created->SetTabOrder(tabOrder);
        return created;
    };
    xvButton1 = button(L"xvButton1", actionAboutMe, 88, 88, 3);
    btnUnInstall = button(L"btnUnInstall", actionUninstall, 184, 80, 1);
    btnExit = button(L"btnExit", actionExit, 272, 80, 2);

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    DoCreate();
}

void TForm1::FormCreate(TObject* /*Sender*/)
{
    TInstallLog* log = UninstallerSettings->GetLog();
    String name = log->ValueOf(L"SOFTWARENAME");
    if (!FileExists(log->GetFileName())) {
        TMsgBox* box = NewMsgBox();
        box->ShowFileNotExists(name + L" uninstaller", log->GetFileName());
        box->Release();
        delete box;
        EndProcess(-1);
    }
    String version = log->ValueOf(L"SOFTWAREVERSION");
    SetCaption(name + L" uninstaller");
    LabelMessage->SetText(L"Click on [Uninstall] button to completely remove the " + name + L" version " + version +
                          L" and delete all its components from this operating system.");
}

void TForm1::FormActivate(TObject* /*Sender*/)
{
    if (Activated) return;
    Activated = true;
    btnExit->SetFocus();
}

void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/)
{
    EndProcess(0);
}

void TForm1::actionUninstallExecute(TObject* /*Sender*/)
{
    TInstallLog* log = UninstallerSettings->GetLog();
    const String title = UninstallerSettings->GetTitle();
    const String product = log->ValueOf(L"SOFTWARENAME") + L" version " + log->ValueOf(L"SOFTWAREVERSION");
    TMsgBox* ask = NewMsgBox();
    bool yes = ask->AskYesNo(title, L" Are you sure you want to completely remove " + product +
                                        L" and all of its components?") == 0;
    ask->Release();
    delete ask;
    if (!yes) return;

    // Administrator rights only over what only administrators may change.
    const String parameters = L"//admprivileges";
    if (ShellRun(Handle(), RemovalVerb(*log), GetModulePath(), &parameters, nullptr, SW_SHOWNORMAL) != 0) {
        TMsgBox* box = NewMsgBox();
        box->ShowOk(title, L" Error executing " + title + L" for uninstall " + product + L"!");
        box->Release();
        delete box;
        EndProcess(-1);
    }
    Close();
}

void TForm1::actionExitExecute(TObject* /*Sender*/)
{
    EndProcess(0);
}

void TForm1::actionAboutMeExecute(TObject* /*Sender*/)
{
    auto* about = new TAboutBox(this, L"xvUninstaller", L"1.0", pImageList, 0);
    about->ShowModal();
    about->Release();
    delete about;
}
