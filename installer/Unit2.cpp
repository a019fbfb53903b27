#include "installer/Unit2.h"

#include "framework/classes.h"
#include "framework/streams.h"
#include "installer/Unit3.h"
#include "installer/installsettings.h"
#include "installer/wizardpage.h"

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {
    InitPage(*this, L"Form3", 604, 430);
    SetBorderStyle(TFormBorderStyle::Single);

    actionNext = AddBackForwardExit(*this, L"actionNext", L"&Next", &TForm3::actionNextExecute);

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
    btnNext = AddBackForwardExitButtons(*this, L"btnNext", actionNext, 330);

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
    FocusOnFirstActivation(Activated, btnNext->Enabled() ? btnNext : nullptr);
}

void TForm3::rbIAcceptChange(TObject* /*Sender*/) { btnNext->SetEnabled(rbIAccept->IsChecked()); }

void TForm3::rbIDoNotAcceptChange(TObject* /*Sender*/) { btnNext->SetEnabled(rbIAccept->IsChecked()); }

void TForm3::actionNextExecute(TObject* /*Sender*/) {
    InstallSettings->SetAgreementAccepted(rbIAccept->IsChecked());
    OpenNextPage<TForm4>(this);
}

void TForm3::actionBackExecute(TObject* /*Sender*/) {
    InstallSettings->SetAgreementAccepted(rbIAccept->IsChecked());
    GoBack(*this, GoingBack);
}

void TForm3::actionExitExecute(TObject* /*Sender*/) { EndProcess(0); }

void TForm3::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { CloseUnlessGoingBack(GoingBack); }
