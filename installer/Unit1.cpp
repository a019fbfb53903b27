#include "installer/Unit1.h"

#include "framework/graphics.h"
#include "installer/Unit2.h"
#include "framework/process.h"
#include "installer/installsettings.h"
#include "installer/wizardpage.h"
#include "support/aboutbox.h"
#include "support/msgbox.h"
#include "support/shellrun.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

namespace {

// Pictures carried as resources <prefix>0, <prefix>1, ...
void LoadPictures(TxvImageList& images, const String& prefix, int count) {
    for (int index = 0; index < count; ++index) {
        TBitmap picture;
        picture.LoadFromResource(prefix + std::to_wstring(index));
        images.Add(picture);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Page 1: install mode

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    InitPage(*this, L"Form1", 381, 222);

    pImageList = CreateComponent<TxvImageList>(this, nullptr, L"pImageList");
    LoadPictures(*pImageList, L"WIZARD_MODE", 4);
    xvActionList1 = CreateComponent<TxvActionList>(this, nullptr, L"xvActionList1");
    xvActionList1->SetImages(pImageList);
    actionInstallForAllUsers = CreateAction(this, xvActionList1, L"actionInstallForAllUsers",
                                            L"Install for &all users (recommended)",
                                            [this](TObject* s) { actionInstallForAllUsersExecute(s); }, 1);
    actionInstallForMeOnly = CreateAction(this, xvActionList1, L"actionInstallForMeOnly", L"Install for &me only",
                                          [this](TObject* s) { actionInstallForMeOnlyExecute(s); }, 2);
    actionExit = CreateAction(this, xvActionList1, L"actionExit", L"E&xit", [this](TObject* s) { actionExitExecute(s); });

    xvPanel1 = AddTopPanel(this, L"xvPanel1", 181);
    xvLabel1 = AddLineLabel(this, xvPanel1, L"xvLabel1", 72, 12, L"Select Install Mode");
    pLabelCanBeInstalled = CreateControlAt<TxvLabel>(this, xvPanel1, L"pLabelCanBeInstalled", 72, 35, 294, 52);
    pLabelCanBeInstalled->TextSettings()->SetVertAlign(TTextAlign::Leading);
    xvGlyph1 = CreateControlAt<TxvGlyph>(this, xvPanel1, L"xvGlyph1", 9, 14, 55, 53);
    xvGlyph1->SetImages(pImageList);
    xvGlyph1->SetImageIndex(0);
    BuildModeButtons();

    // Wider than designed (84), so that the picture and the text both fit.
    btnAboutMe = CreateControlAt<TxvButton>(this, this, L"btnAboutMe", 180, 189, 98, 22);
    btnAboutMe->SetStyleLookup(L"buttonstyle");
    btnAboutMe->SetText(L"A&bout me");
    btnAboutMe->SetImages(pImageList);
    btnAboutMe->SetImageIndex(3);
    btnAboutMe->OnClick = [this](TObject* s) { btnAboutMeClick(s); };
    btnExit = CreateControlAt<TxvButton>(this, this, L"btnExit", 286, 189, 80, 22);
    btnExit->SetStyleLookup(L"buttonstyle");
    btnExit->SetText(L"E&xit");
    btnExit->OnClick = [this](TObject* s) { btnExitClick(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DoCreate();
}

void TForm1::BuildModeButtons() {
    xvLayout1 = CreateControlAt<TxvLayout>(this, xvPanel1, L"xvLayout1", 72, 92, 294, 72);
    auto modeButton = [this](const wchar_t* name, TAction* action) {
        auto* button = CreateComponent<TxvButton>(this, xvLayout1, name);
        button->SetStyleLookup(L"buttonstyle");
        button->SetImageAlignment(TAlignLayout::None);
        button->SetStyledSettings(TStyledSetting::Family | TStyledSetting::Style | TStyledSetting::FontColor);
        // 16 in the designed page, which the long caption does not fit here.
        button->TextSettings()->Font()->SetSize(14);
        button->TextSettings()->SetHorzAlign(TTextAlign::Leading);
        button->SetAction(action);
        return button;
    };
    xvButton1 = modeButton(L"xvButton1", actionInstallForAllUsers);
    xvButton1->SetHeight(32);
    xvButton1->Margins()->SetTop(4);
    xvButton1->SetAlign(TAlignLayout::Top);
    xvButton2 = modeButton(L"xvButton2", actionInstallForMeOnly);
    xvButton2->Margins()->SetBottom(4);
    xvButton2->SetAlign(TAlignLayout::Client);
}

void TForm1::FormCreate(TObject* /*Sender*/) {
    const String product = InstallSettings->GetProductName();
    SetCaption(product + L" installer");
    pLabelCanBeInstalled->SetText(L"The " + product + L" version " + InstallSettings->GetVersion() +
                                  L" can be installed for all users (you will be prompted for administrator "
                                  L"privileges) or just for you.");
}

void TForm1::actionInstallForAllUsersExecute(TObject* /*Sender*/) {
    const String path = ParamStr(0);
    const String parameters = L"//allusers";
    if (ShellRun(Handle(), L"runas", path, &parameters, nullptr, SW_SHOWNORMAL) == 0) {
        // The elevated copy carries on at page 2.
        Close();
        return;
    }
    auto* box = new TMsgBox();
    box->ShowShellExecuteError(InstallSettings->GetProductName(), L"runas", path);
    box->Release();
    delete box;
}

void TForm1::actionInstallForMeOnlyExecute(TObject* /*Sender*/) {
    SetVisible(false);
    InstallSettings->SetAllUsers(false);
    OpenNextPage<TForm2>(this);
}

void TForm1::btnAboutMeClick(TObject* /*Sender*/) {
    auto* about = new TAboutBox(this, L"tarnwick Installer", L"1.0", pImageList, 0);
    about->ShowModal();
    about->Release();
    delete about;
}

void TForm1::btnExitClick(TObject* /*Sender*/) { EndProcess(0); }

void TForm1::actionExitExecute(TObject* /*Sender*/) { EndProcess(0); }

void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { EndProcess(0); }

// ---------------------------------------------------------------------------
// Page 2: language of the agreement text

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {
    InitPage(*this, L"Form2", 369, 138);

    pImageList = CreateComponent<TxvImageList>(this, nullptr, L"pImageList");
    LoadPictures(*pImageList, L"WIZARD_LANGUAGE", 1);
    xvActionList1 = CreateComponent<TxvActionList>(this, nullptr, L"xvActionList1");
    actionNext = CreateAction(this, xvActionList1, L"actionNext", L"&Next", [this](TObject* s) { actionNextExecute(s); });
    actionExit = CreateAction(this, xvActionList1, L"actionExit", L"E&xit", [this](TObject* s) { actionExitExecute(s); });

    xvPanel1 = AddTopPanel(this, L"xvPanel1", 97);
    pLabelSelectLanguage = CreateControlAt<TxvLabel>(this, xvPanel1, L"pLabelSelectLanguage", 66, 17, 288, 32);
    pLabelSelectLanguage->TextSettings()->SetVertAlign(TTextAlign::Leading);
    pLanguajes = CreateControlAt<TxvComboBox>(this, xvPanel1, L"pLanguajes", 66, 57, 200, 22);
    xvGlyph1 = CreateControlAt<TxvGlyph>(this, xvPanel1, L"xvGlyph1", 8, 16, 42, 42);
    xvGlyph1->SetImages(pImageList);
    xvGlyph1->SetImageIndex(0);
    btnNext = AddActionButton(this, this, L"btnNext", actionNext, 186, 105);
    btnExit = AddActionButton(this, this, L"btnExit", actionExit, 274, 105);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DoCreate();
}

void TForm2::FormCreate(TObject* /*Sender*/) {
    SetCaption(InstallSettings->GetProductName() + L" version " + InstallSettings->GetVersion());
    pLabelSelectLanguage->SetText(L"Select the language used to display this software's license.");
    pLanguajes->Clear();
    pLanguajes->Items()->Add(L"English");
    pLanguajes->Items()->Add(L"Spanish");
    pLanguajes->SetItemIndex(0);
}

void TForm2::actionNextExecute(TObject* /*Sender*/) {
    InstallSettings->SetLanguageIndex(pLanguajes->ItemIndex());
    OpenNextPage<TForm3>(this);
}

void TForm2::actionExitExecute(TObject* /*Sender*/) { EndProcess(0); }

void TForm2::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { EndProcess(0); }
