#include "installer/Unit7.h"

#include "framework/graphics.h"
#include "framework/ioutils.h"
#include "framework/process.h"
#include "framework/shellexec.h"
#include "installer/installsettings.h"
#include "installer/wizardpage.h"
#include "support/msgbox.h"
#include "support/shellrun.h"

TForm8::TForm8(TComponent* AOwner) : TForm(AOwner) {
    InitPage(*this, L"Form8", 599, 430);

    pImageList = CreateComponent<TxvImageList>(this, nullptr, L"pImageList");
    TBitmap picture;
    picture.LoadFromResource(L"WIZARD_FINISH0");
    pImageList->Add(picture);
    xvActionList1 = CreateComponent<TxvActionList>(this, nullptr, L"xvActionList1");
    actionFinish = CreateAction(this, xvActionList1, L"actionFinish", L"&Finish",
                                 [this](TObject* s) { actionFinishExecute(s); });

    xvPanel1 = AddTopPanel(this, L"xvPanel1", 393);
    LabelTitle = CreateControlAt<TxvLabel>(this, xvPanel1, L"LabelTitle", 225, 28, 357, 44);
    LabelTitle->TextSettings()->SetVertAlign(TTextAlign::Leading);
    LabelPleaseWait = AddLineLabel(this, xvPanel1, L"LabelPleaseWait", 225, 96,
                                   L"Click the [Finish] button to exit this installer.");
    CheckBoxLaunch = CreateControlAt<TxvCheckBox>(this, xvPanel1, L"CheckBoxLaunch", 226, 116, 351, 33);
    CheckBoxLaunch->TextSettings()->SetWordWrap(true);
    xvGlyph1 = CreateControlAt<TxvGlyph>(this, xvPanel1, L"xvGlyph1", 20, 31, 190, 190);
    xvGlyph1->SetImages(pImageList);
    xvGlyph1->SetImageIndex(0);
    btnFinish = AddActionButton(this, this, L"btnFinish", actionFinish, 506, 400);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DoCreate();
}

void TForm8::FormCreate(TObject* /*Sender*/) {
    const String productVersion = InstallSettings->GetProductName() + L" " + InstallSettings->GetVersion();
    SetCaption(SetupCaption());
    LabelTitle->SetText(L"The installation of " + productVersion + L" has been completed successfully.");
    CheckBoxLaunch->SetText(L"Launch " + productVersion + L" once this installer has finished");
    CheckBoxLaunch->SetIsChecked(true);
}

void TForm8::FailWith(const String& text) {
    auto* box = new TMsgBox();
    box->ShowOk(InstallSettings->GetProductName(), text);
    box->Release();
    delete box;
    EndProcess(-1);
}

void TForm8::actionFinishExecute(TObject* /*Sender*/) {
    if (!CheckBoxLaunch->IsChecked()) EndProcess(0);
    const String path = InstallSettings->GetLaunchPath();
    if (!FileExists(path)) FailWith(L"Not exists " + path + L" to run it");
    if (ProcessIsElevated()) {
        // The server accepts every login: it must not inherit this process's
        // administrator rights. The desktop's shell starts it as the person
        // signed in; when there is none to ask, it is left to its shortcut.
        RunDesktopShellExecuteW(path.c_str(), nullptr, nullptr, L"open", SW_SHOWNORMAL);
        EndProcess(0);
    }
    if (ShellRun(Handle(), L"open", path, nullptr, nullptr, SW_SHOWNORMAL) == 0) EndProcess(0);
    FailWith(L"Error running " + path);
}

void TForm8::FormActivate(TObject* /*Sender*/) {
    FocusOnFirstActivation(Activated, btnFinish);
}

void TForm8::FormClose(TObject* /*Sender*/, TCloseAction& Action) { Action = TCloseAction::caNone; }
