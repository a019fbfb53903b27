#include "installer/Unit3.h"

#include "framework/environment.h"
#include "framework/foldertrust.h"
#include "framework/formatfloat.h"
#include "framework/ioutils.h"
#include "installer/Unit4.h"
#include "installer/installfolder.h"
#include "installer/installsettings.h"
#include "installer/wizardpage.h"
#include "support/msgbox.h"
#include "support/shellrun.h"

TForm4::TForm4(TComponent* AOwner) : TForm(AOwner) {
    InitPage(*this, L"Form4", 601, 430);

    actionNext = AddBackForwardExit(*this, L"actionNext", L"&Next", &TForm4::actionNextExecute);

    xvPanel1 = AddTopPanel(this, L"xvPanel1", 49);
    xvLabel1 = AddLineLabel(this, xvPanel1, L"xvLabel1", 6, 4, L"Select destination folder");
    pLabelWhereShould = AddLineLabel(this, xvPanel1, L"pLabelWhereShould", 14, 25, L"");
    xvPanel2 = AddTopPanel(this, L"xvPanel2", 344);
    // Wrapped over the width of the page, so that the whole text can be read.
    pLabelWillInstall = CreateControlAt<TxvLabel>(this, xvPanel2, L"pLabelWillInstall", 14, 6, 573, 90);
    pLabelWillInstall->TextSettings()->SetVertAlign(TTextAlign::Leading);
    EditPath = CreateControlAt<TxvEditPath>(this, xvPanel2, L"EditPath", 14, 104, 387, 21);
    btnBrowse = CreateControlAt<TxvButton>(this, xvPanel2, L"btnBrowse", 409, 104, 80, 22);
    btnBrowse->SetStyleLookup(L"buttonstyle");
    btnBrowse->SetText(L"&Browse");
    btnBrowse->OnClick = [this](TObject* s) { btnBrowseClick(s); };
    pLabelSizeForInstall = AddLineLabel(this, xvPanel2, L"pLabelSizeForInstall", 14, 312, L"");
    btnNext = AddBackForwardExitButtons(*this, L"btnNext", actionNext, 332);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DoCreate();
}

void TForm4::FormCreate(TObject* /*Sender*/) {
    const String product = InstallSettings->GetProductName();
    const bool allUsers = InstallSettings->GetAllUsers();
    SetCaption(SetupCaption());
    pLabelWhereShould->SetText(L"Where should " + product + L" be installed?");
    pLabelWillInstall->SetText(
        L"This installation software will install " + product +
        L" in the following folder. If you are installing for all users, you can select a different folder (which "
        L"will be the one all users access) by clicking Browse. Otherwise, if you are installing this software only "
        L"for yourself, you will not be able to modify the installation folder because it will be installed in a "
        L"subfolder of your user profile.");
    pLabelSizeForInstall->SetText(L"At least " + FormatFloat(L"##,##0.00", InstallSettings->GetRequiredSpaceMB()) +
                                  L" MB of free disk space is required.");
    EditPath->SetText(GetEnvironmentValue(allUsers ? L"PROGRAMFILES" : L"LOCALAPPDATA") + L"\\" + product);
    EditPath->SetEnabled(allUsers);
    btnBrowse->SetEnabled(allUsers);
}

void TForm4::FormActivate(TObject* /*Sender*/) {
    FocusOnFirstActivation(Activated, btnNext);
}

void TForm4::btnBrowseClick(TObject* /*Sender*/) {
    String chosen;
    if (SelectDirectoryDlg(L"Browse for folder", EditPath->Text(), chosen) == 0) EditPath->SetText(chosen);
}

void TForm4::ShowOk(const String& text) {
    auto* box = new TMsgBox();
    box->ShowOk(InstallSettings->GetProductName(), text);
    box->Release();
    delete box;
}

String TForm4::UntrustedFolderText(const String& folder) {
    // A folder not there yet is judged by the way to it; the install run
    // creates it and asks again.
    const FolderVerdict verdict = CheckFolderTrust(folder);
    const String start = L"The directory: " + verdict.folder;
    switch (verdict.trust) {
    case FolderTrust::Trusted:
        return {};
    case FolderTrust::Link:
        return start + L" is a link or junction to another place, so it cannot hold this software for all users. "
                       L"Choose a folder of its own.";
    case FolderTrust::OtherOwner:
    case FolderTrust::OtherWriter:
        return start + L" can be changed by other users of this computer, so it cannot hold this software for all "
                       L"users. Choose another folder.";
    case FolderTrust::Unknown:
        break;
    }
    return start + L" cannot be checked for who may change it, so it cannot hold this software for all users. "
                   L"Choose another folder.";
}

void TForm4::actionNextExecute(TObject* /*Sender*/) {
    const String folder = EditPath->Text();
    if (folder.empty()) {
        ShowOk(L"Specify an installation directory");
        return;
    }
    switch (CheckInstallFolder(folder, SystemFolders())) {
    case FolderRefusal::None:
        break;
    case FolderRefusal::NotAbsolute:
        ShowOk(L"Specify the installation directory as a full path, such as C:\\Program Files\\" +
               InstallSettings->GetProductName());
        return;
    case FolderRefusal::Root:
    case FolderRefusal::SystemFolder:
        // The uninstaller removes the folder only when nothing but the
        // product's files is left in it; a shared folder would stay behind.
        ShowOk(L"The directory: " + folder +
               L" cannot hold this software: it is a system or shared folder, and this software needs a folder of "
               L"its own. Choose a new folder, such as C:\\Program Files\\" +
               InstallSettings->GetProductName());
        return;
    }
    if (InstallSettings->GetAllUsers()) {
        // Every user's shortcuts start the program from there.
        const String refusal = UntrustedFolderText(folder);
        if (!refusal.empty()) {
            ShowOk(refusal);
            return;
        }
    }
    if (DirectoryExists(folder)) {
        auto* box = new TMsgBox();
        const int answer = box->AskYesNo(InstallSettings->GetProductName(),
                                         L"The directory: " + folder +
                                             L" already exists. Do you want to use that folder to install this "
                                             L"software?");
        box->Release();
        delete box;
        if (answer != 0) return;
    }
    InstallSettings->SetInstallDirectory(folder);
    OpenNextPage<TForm5>(this);
}

void TForm4::actionBackExecute(TObject* /*Sender*/) {
    InstallSettings->SetInstallDirectory(EditPath->Text());
    GoBack(*this, GoingBack);
}

void TForm4::actionExitExecute(TObject* /*Sender*/) { EndProcess(0); }

void TForm4::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { CloseUnlessGoingBack(GoingBack); }
