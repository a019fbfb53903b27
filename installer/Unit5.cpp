#include "installer/Unit5.h"

#include "installer/Unit6.h"
#include "installer/filesinuse.h"
#include "installer/installsettings.h"
#include "installer/wizardpage.h"
#include "support/msgbox.h"
#include "support/texthelpers.h"

TForm6::TForm6(TComponent* AOwner) : TForm(AOwner) {
    InitPage(*this, L"Form6", 600, 430);

    actionInstall = AddBackForwardExit(*this, L"actionInstall", L"&Install", &TForm6::actionInstallExecute);

    xvPanel1 = AddTopPanel(this, L"xvPanel1", 65);
    xvLabel1 = AddLineLabel(this, xvPanel1, L"xvLabel1", 6, 4, L"Ready to Install");
    LabelSetupIsNowReady = CreateControlAt<TxvLabel>(this, xvPanel1, L"LabelSetupIsNowReady", 15, 25, 570, 32);
    LabelSetupIsNowReady->TextSettings()->SetVertAlign(TTextAlign::Leading);
    xvPanel2 = AddTopPanel(this, L"xvPanel2", 328);
    LabelClickTheInstall = CreateControlAt<TxvLabel>(this, xvPanel2, L"LabelClickTheInstall", 14, 6, 572, 43);
    LabelClickTheInstall->TextSettings()->SetVertAlign(TTextAlign::Leading);
    LabelLog = AddLineLabel(this, xvPanel2, L"LabelLog", 15, 48, L"Log");
    MemoLog = CreateControlAt<TxvMemo>(this, xvPanel2, L"MemoLog", 14, 64, 571, 256);
    MemoLog->Lines()->Add(L"Log");
    btnInstall = AddBackForwardExitButtons(*this, L"btnInstall", actionInstall, 329);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DoCreate();
}

void TForm6::FormCreate(TObject* /*Sender*/) {
    const String product = InstallSettings->GetProductName();
    MemoLog->Lines()->Clear();
    SetCaption(SetupCaption());
    LabelSetupIsNowReady->SetText(L"This installer is ready to begin installing " + product +
                                  L" on this computer; this is a summary of what will be done.");
    LabelClickTheInstall->SetText(L"Click the [Install] button to begin installing " + product +
                                  L". If you need to make changes to this installation configuration, click the "
                                  L"[Back] button.");
    MemoLog->Lines()->Add(L"Destination folder: " + InstallSettings->GetInstallDirectory());
    MemoLog->Lines()->Add(L"Create a desktop shortcut: " + BoolToYesNo(InstallSettings->GetCreateDesktopShortcut()));
    MemoLog->Lines()->Add(L"Creates a shortcut directly in the Start Menu's programs list: " +
                          BoolToYesNo(InstallSettings->GetCreateStartMenuShortcut()));
}

void TForm6::actionInstallExecute(TObject* /*Sender*/) {
    // A file the run cannot replace would stop it halfway, after the earlier
    // files were overwritten: nothing is written until it is closed.
    const String inUse = FirstFileInUse(InstallSettings->GetInstallDirectory(), ReplacedFileNames(*InstallSettings));
    if (!inUse.empty()) {
        auto* box = new TMsgBox();
        box->ShowOk(InstallSettings->GetProductName(),
                    L"The file " + inUse + L" is in use. Close " + InstallSettings->GetProductName() +
                        L" and its help window, then press Install again.");
        box->Release();
        delete box;
        return;
    }
    OpenNextPage<TForm7>(this);
}

void TForm6::actionBackExecute(TObject* /*Sender*/) {
    GoBack(*this, GoingBack);
}

void TForm6::actionExitExecute(TObject* /*Sender*/) { EndProcess(0); }

void TForm6::FormActivate(TObject* /*Sender*/) {
    FocusOnFirstActivation(Activated, btnInstall);
}

void TForm6::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { CloseUnlessGoingBack(GoingBack); }
