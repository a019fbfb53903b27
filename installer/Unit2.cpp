#include "installer/Unit2.h"

#include "framework/classes.h"
#include "framework/streams.h"
#include "installer/Unit3.h"
#include "installer/installsettings.h"
#include "installer/wizardpage.h"

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {
    SetName(L"Form3");
    SetCaption(L"Form3");
    SetPosition(TFormPosition::ScreenCenter);
    SetBorderStyle(TFormBorderStyle::Single);
    SetClientWidth(604);
    SetClientHeight(430);

    xvActionList1 = CreateComponent<TxvActionList>(this, nullptr, L"xvActionList1");
    actionBack = AddPageAction(this, xvActionList1, L"actionBack", L"&Back", [this](TObject* s) { actionBackExecute(s); });
    actionNext = AddPageAction(this, xvActionList1, L"actionNext", L"&Next", [this](TObject* s) { actionNextExecute(s); });
    actionExit = AddPageAction(this, xvActionList1, L"actionExit", L"E&xit", [this](TObject* s) { actionExitExecute(s); });

    xvPanel1 = AddTopPanel(this, L"xvPanel1", 49);
    xvLabel1 = AddLineLabel(this, xvPanel1, L"xvLabel1", 6, 4, L"License agreement");
    xvLabel2 = AddLineLabel(this, xvPanel1, L"xvLabel2", 14, 25,
                            L"Please read the following important information before continuing");
    xvPanel2 = AddTopPanel(this, L"xvPanel2", 344);
    xvLabel3 = AddLineLabel(this, xvPanel2, L"xvLabel3", 14, 9,
                            L"It is necessary what you accept the terms of this agreement before proceeding with the "
                            L"installation.");
    MemoLicense = CreateControlAt<TxvMemo>(this, xvPanel2, L"MemoLicense", 14, 33, 573, 258);
    MemoLicense->TextSettings()->SetWordWrap(true);
    rbIAccept = CreateControlAt<TxvRadioButton>(this, xvPanel2, L"rbIAccept", 14, 298, 171, 19);
    rbIAccept->SetText(L"I &accept the agreement");
    rbIAccept->OnChange = [this](TObject* s) { rbIAcceptChange(s); };
    rbIDoNotAccept = CreateControlAt<TxvRadioButton>(this, xvPanel2, L"rbIDoNotAccept", 14, 318, 195, 19);
    rbIDoNotAccept->SetText(L"I do &not accept the agreement");
    rbIDoNotAccept->OnChange = [this](TObject* s) { rbIDoNotAcceptChange(s); };
    btnBack = AddActionButton(this, this, L"btnBack", actionBack, 330, 401);
    btnNext = AddActionButton(this, this, L"btnNext", actionNext, 418, 401);
    btnExit = AddActionButton(this, this, L"btnExit", actionExit, 506, 401);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DoCreate();
}

void TForm3::FormCreate(TObject* /*Sender*/) {
    SetCaption(SetupCaption());
    btnNext->SetEnabled(false);
    const String resource = InstallSettings->GetLanguageIndex() != 0 ? L"Resource_101" : L"Resource_100";
    TStringList lines;
    {
        TResourceStream stream(GetModuleHandleW(nullptr), resource, RT_RCDATA);
        lines.LoadFromStream(stream, TEncoding::UTF8());
    }
    MemoLicense->Lines()->Clear();
    for (int i = 0; i < lines.Count(); ++i) MemoLicense->Lines()->Add(lines[i]);
    rbIAccept->SetIsChecked(InstallSettings->GetAgreementAccepted());
    rbIDoNotAccept->SetIsChecked(!rbIAccept->IsChecked());
}

void TForm3::FormActivate(TObject* /*Sender*/) {
    if (Activated) return;
    Activated = true;
    if (btnNext->Enabled()) btnNext->SetFocus();
}

void TForm3::rbIAcceptChange(TObject* /*Sender*/) { btnNext->SetEnabled(rbIAccept->IsChecked()); }

void TForm3::rbIDoNotAcceptChange(TObject* /*Sender*/) { btnNext->SetEnabled(rbIAccept->IsChecked()); }

void TForm3::actionNextExecute(TObject* /*Sender*/) {
    InstallSettings->SetAgreementAccepted(rbIAccept->IsChecked());
    OpenNextPage<TForm4>(this);
}

void TForm3::actionBackExecute(TObject* /*Sender*/) {
    InstallSettings->SetAgreementAccepted(rbIAccept->IsChecked());
    GoingBack = true;
    Close();
}

void TForm3::actionExitExecute(TObject* /*Sender*/) { EndProcess(0); }

void TForm3::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
    if (!GoingBack) EndProcess(0);
}
