#include "installer/Unit4.h"

#include "installer/Unit5.h"
#include "installer/installsettings.h"
#include "installer/wizardpage.h"

TForm5::TForm5(TComponent* AOwner) : TForm(AOwner) {
    InitPage(*this, L"Form5", 600, 430);

    actionNext = AddBackForwardExit(*this, L"actionNext", L"&Next", &TForm5::actionNextExecute);

    xvPanel1 = AddTopPanel(this, L"xvPanel1", 49);
    xvLabel1 = AddLineLabel(this, xvPanel1, L"xvLabel1", 6, 4, L"Select additional tasks");
    xvLabel2 = AddLineLabel(this, xvPanel1, L"xvLabel2", 14, 25, L"Which additional tasks should be performed?");
    xvPanel2 = AddTopPanel(this, L"xvPanel2", 344);
    LabelSelectAdditionalTasks = CreateControlAt<TxvLabel>(this, xvPanel2, L"LabelSelectAdditionalTasks", 14, 8, 564, 56);
    LabelSelectAdditionalTasks->TextSettings()->SetVertAlign(TTextAlign::Leading);
    xvLabel5 = AddLineLabel(this, xvPanel2, L"xvLabel5", 14, 72, L"Additional shortcuts:");
    cbShortcutDesktop = CreateControlAt<TxvCheckBox>(this, xvPanel2, L"cbShortcutDesktop", 27, 93, 470, 17);
    cbShortcutInStartMenu = CreateControlAt<TxvCheckBox>(this, xvPanel2, L"cbShortcutInStartMenu", 27, 110, 551, 27);
    cbShortcutInStartMenu->TextSettings()->SetWordWrap(true);
    btnNext = AddBackForwardExitButtons(*this, L"btnNext", actionNext, 332);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DoCreate();
}

void TForm5::FormCreate(TObject* /*Sender*/) {
    const String product = InstallSettings->GetProductName();
    SetCaption(SetupCaption());
    cbShortcutDesktop->SetText(L"Create a shortcut on the Desktop for " + product);
    cbShortcutDesktop->SetIsChecked(InstallSettings->GetCreateDesktopShortcut());
    cbShortcutInStartMenu->SetText(L"Creates a shortcut for " + product + L" directly in the Start Menu's programs list");
    cbShortcutInStartMenu->SetIsChecked(true);
    LabelSelectAdditionalTasks->SetText(
        L"Select the additional tasks you want this installation program to perform during the " + product +
        L" installation, and then click the [Next] button.");
}

void TForm5::StoreChoices() {
    InstallSettings->SetCreateDesktopShortcut(cbShortcutDesktop->IsChecked());
    InstallSettings->SetCreateStartMenuShortcut(cbShortcutInStartMenu->IsChecked());
}

void TForm5::actionNextExecute(TObject* /*Sender*/) {
    StoreChoices();
    OpenNextPage<TForm6>(this);
}

void TForm5::actionBackExecute(TObject* /*Sender*/) {
    StoreChoices();
    GoBack(*this, GoingBack);
}

void TForm5::actionExitExecute(TObject* /*Sender*/) { EndProcess(0); }

void TForm5::FormActivate(TObject* /*Sender*/) {
    FocusOnFirstActivation(Activated, btnNext);
}

void TForm5::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { CloseUnlessGoingBack(GoingBack); }
