#include "server/Unit1.h"

#include <functional>
#include <memory>
#include <type_traits>

#include "framework/componentbuild.h"
#include "framework/graphics.h"
#include "framework/ioutils.h"
#include "framework/menus.h"
#include "server/appsettings.h"
#include "server/program.h"
#include "sftpkit/ipfcertmgr.h"
#include "sftpkit/ipfsftpserver.h"
#include "sftpkit/ipwipinfo.h"
#include "sftpkit/ssh_text.h"
#include "support/aboutbox.h"
#include "support/autostart.h"
#include "support/hostcertificate.h"
#include "support/msgbox.h"
#include "support/selfdelete.h"
#include "support/shellrun.h"

namespace {

// SSH_FX_PERMISSION_DENIED: the answer to a refused operation.
constexpr int kPermissionDenied = 3;
// SFTP open flags: an open that can read is a download, one that can write
// (or create or empty the file) an upload; one that does both is both.
constexpr int kOpenRead = 0x01;
constexpr int kOpenWriting = 0x02 | 0x04 | 0x08 | 0x10;  // WRITE, APPEND, CREAT, TRUNC

// The pictures of the main window's image list, carried as resources
// IMAGE0 to IMAGE9.
void LoadPictures(TCustomImageList& images) {
    for (int index = 0; index <= 9; ++index) {
        TBitmap picture;
        picture.LoadFromResource(L"IMAGE" + std::to_wstring(index));
        images.Add(picture);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// TForm1: the main window

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    SetName(L"Form1");
    SetCaption(L"Form1");
    SetPosition(TFormPosition::ScreenCenter);

    pImageList = CreateComponent<TxvImageList>(this, nullptr, L"pImageList");
    LoadPictures(*pImageList);
    BuildActions();
    BuildMenu();
    BuildToolBar();

    xvStatusBar1 = CreateComponent<TxvStatusBar>(this, this, L"xvStatusBar1");
    xvStatusBar1->SetHeight(22);
    xvStatusBar1->SetAlign(TAlignLayout::Bottom);
    xvStatusBar1->SetShowSizeGrip(true);

    pMemoInfo = CreateComponent<TxvMemo>(this, this, L"pMemoInfo");
    pMemoInfo->SetReadOnly(true);
    pMemoInfo->Margins()->SetTop(4);
    pMemoInfo->SetAlign(TAlignLayout::Client);
    pMemoInfo->SetStyleLookup(L"memostyle");

    ipfCertMgr = CreateComponent<TipfCertMgr>(this, nullptr, L"ipfCertMgr");
    ipfCertMgr->SetCertStore(L"MY");
    ipfCertMgr->SetExportFormat(L"PFX");

    ipfSFTPServer = CreateComponent<TipfSFTPServer>(this, nullptr, L"ipfSFTPServer");
    ipfSFTPServer->SetDefaultAuthMethods(L"password,publickey");
    ipfSFTPServer->SetSSHCertStore(L"MY");
    ipfSFTPServer->SetSSHCompressionAlgorithms(L"none,zlib");
    ipfSFTPServer->SetSSHEncryptionAlgorithms(
        L"aes256-ctr,aes192-ctr,aes128-ctr,3des-ctr,aes256-gcm@openssh.com,aes128-gcm@openssh.com,"
        L"chacha20-poly1305@openssh.com");
    BindServerEvents();
    // After the menu bar exists: the client area lies below it.
    SetClientWidth(329);
    SetClientHeight(465);

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    DoCreate();
}

void TForm1::BuildActions() {
    pActionList = CreateComponent<TxvActionList>(this, nullptr, L"pActionList");
    pActionList->SetImages(pImageList);
    auto action = [this](const wchar_t* name, const wchar_t* text, int image, void (TForm1::*handler)(TObject*)) {
        return CreateAction<TxvAction>(this, pActionList, name, text,
                                       [this, handler](TObject* Sender) { (this->*handler)(Sender); }, image);
    };
    actionStart = action(L"actionStart", L"&Start", 1, &TForm1::actionStartExecute);
    actionStop = action(L"actionStop", L"S&top", 2, &TForm1::actionStopExecute);
    actionIPAddress = action(L"actionIPAddress", L"&IP Info", 3, &TForm1::actionIPAddressExecute);
    actionSettings = action(L"actionSettings", L"Settin&gs", 4, &TForm1::actionSettingsExecute);
    actionHelp = action(L"actionHelp", L"&Help", 5, &TForm1::actionHelpExecute);
    actionAbout = action(L"actionAbout", L"A&bout", 6, &TForm1::actionAboutExecute);
    actionProductHomePage =
        action(L"actionProductHomePage", L"Product home &page", 7, &TForm1::actionProductHomePageExecute);
    actionExit = action(L"actionExit", L"E&xit", 9, &TForm1::actionExitExecute);
}

void TForm1::BuildMenu() {
    pMainMenu = CreateComponent<TxvMainMenu>(this, this, L"pMainMenu");
    pMainMenu->SetImages(pImageList);
    auto menu = [this](const wchar_t* name, const wchar_t* text) {
        TMenuItem* item = CreateComponent<TMenuItem>(this, pMainMenu, name);
        item->SetText(text);
        return item;
    };
    auto item = [this](TMenuItem* parent, const wchar_t* name, TxvAction* action) {
        TMenuItem* created = CreateComponent<TMenuItem>(this, parent, name);
        if (action) created->SetAction(action);
        else created->SetText(L"-");
    };
    TMenuItem* server = menu(L"mnuServer", L"&Server");
    item(server, L"mnuStart", actionStart);
    item(server, L"mnuStop", actionStop);
    item(server, L"mnuSeparator1", nullptr);
    item(server, L"mnuSettings", actionSettings);
    item(server, L"mnuSeparator2", nullptr);
    item(server, L"mnuExit", actionExit);
    TMenuItem* view = menu(L"mnuView", L"&View");
    item(view, L"mnuIPInfo", actionIPAddress);
    TMenuItem* help = menu(L"mnuHelp", L"&Help");
    item(help, L"mnuHelpFile", actionHelp);
    item(help, L"mnuProductHomePage", actionProductHomePage);
    item(help, L"mnuSeparator3", nullptr);
    item(help, L"mnuAbout", actionAbout);
}

TxvSpeedButton* TForm1::AddToolButton(const wchar_t* name, TxvAction* action, int x, TxvGlyph*& glyph,
                                      const wchar_t* glyphName) {
    auto* button = CreateControlAt<TxvSpeedButton>(this, xvLayout1, name, x, 0, 50, 49);
    button->SetStyleLookup(L"buttonstyle");
    button->SetAction(action);
    button->SetImageIndex(-1);
    button->TextSettings()->SetVertAlign(TTextAlign::Trailing);
    glyph = CreateControlAt<TxvGlyph>(this, button, glyphName, 12, 3, 26, 26);
    glyph->SetImages(pImageList);
    return button;
}

void TForm1::BuildToolBar() {
    xvLayout1 = CreateComponent<TxvLayout>(this, this, L"xvLayout1");
    xvLayout1->SetHeight(49);
    xvLayout1->SetAlign(TAlignLayout::Top);
    pBtnStart = AddToolButton(L"pBtnStart", actionStart, 0, xvGlyph1, L"xvGlyph1");
    pBtnStop = AddToolButton(L"pBtnStop", actionStop, 51, xvGlyph2, L"xvGlyph2");
    pBtnIPAddress = AddToolButton(L"pBtnIPAddress", actionIPAddress, 102, xvGlyph3, L"xvGlyph3");
    pBtnSettings = AddToolButton(L"pBtnSettings", actionSettings, 153, xvGlyph4, L"xvGlyph4");
    pBtnHelp = AddToolButton(L"pBtnHelp", actionHelp, 204, xvGlyph5, L"xvGlyph5");
    pBtnExit = AddToolButton(L"pBtnExit", actionExit, 261, xvGlyph6, L"xvGlyph6");

    struct Hint {
        TxvSpeedButton* button;
        const wchar_t* text;
        bool shown;
    };
    for (const Hint& hint : {Hint{pBtnStart, L"Start server", true}, Hint{pBtnStop, L"Stop server", true},
                             Hint{pBtnIPAddress, L"Show IPs", true}, Hint{pBtnSettings, L"Change settings", false},
                             Hint{pBtnHelp, L"Help file for use", true}}) {
        hint.button->SetHint(hint.text);
        if (hint.shown) {
            hint.button->SetParentShowHint(false);
            hint.button->SetShowHint(true);
        }
    }
}

void TForm1::BindServerEvents() {
    using namespace std::placeholders;
    TipfSFTPServer& server = *ipfSFTPServer;
    server.OnConnected = std::bind(&TForm1::ipfSFTPServerConnected, this, _1, _2, _3, _4, _5, _6, _7, _8);
    server.OnConnectionRequest = std::bind(&TForm1::ipfSFTPServerConnectionRequest, this, _1, _2, _3, _4);
    server.OnDirCreate = std::bind(&TForm1::ipfSFTPServerDirCreate, this, _1, _2, _3, _4, _5, _6, _7, _8, _9, _10,
                                   _11, _12, _13, _14, _15, _16, _17);
    server.OnDirRemove = std::bind(&TForm1::ipfSFTPServerDirRemove, this, _1, _2, _3, _4, _5, _6);
    server.OnDisconnected = std::bind(&TForm1::ipfSFTPServerDisconnected, this, _1, _2, _3, _4);
    server.OnError = std::bind(&TForm1::ipfSFTPServerError, this, _1, _2, _3, _4);
    server.OnFileClose = std::bind(&TForm1::ipfSFTPServerFileClose, this, _1, _2, _3, _4, _5, _6);
    server.OnFileOpen = std::bind(&TForm1::ipfSFTPServerFileOpen, this, _1, _2, _3, _4, _5, _6, _7, _8, _9, _10,
                                  _11, _12, _13, _14, _15, _16, _17, _18, _19, _20);
    server.OnFileRemove = std::bind(&TForm1::ipfSFTPServerFileRemove, this, _1, _2, _3, _4, _5, _6);
    server.OnFileRename = std::bind(&TForm1::ipfSFTPServerFileRename, this, _1, _2, _3, _4, _5, _6, _7, _8);
    server.OnLog = std::bind(&TForm1::ipfSFTPServerLog, this, _1, _2, _3, _4, _5);
    server.OnSSHStatus = std::bind(&TForm1::ipfSFTPServerSSHStatus, this, _1, _2, _3);
    server.OnSSHUserAuthRequest =
        std::bind(&TForm1::ipfSFTPServerSSHUserAuthRequest, this, _1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11);
}

namespace {

// The log keeps the most recent lines, so a server left running for weeks
// (or a flooding client) cannot make it grow without end. It drops the
// oldest lines a block at a time: each drop redraws the whole memo.
constexpr int kMaxLogLines = 20000;
constexpr int kLogLinesDropped = 2000;

}  // namespace

void TForm1::Log(const String& line) {
    auto* lines = pMemoInfo->Lines();
    if (lines->Count() >= kMaxLogLines) {
        lines->BeginUpdate();
        for (int i = 0; i < kLogLinesDropped; ++i) lines->Delete(0);
        lines->EndUpdate();
    }
    // Users and paths are the client's text: one line each, of a sane length.
    lines->Add(LogSafeText(line));
}

void TForm1::FormCreate(TObject* /*Sender*/) {
    pMemoInfo->Lines()->Clear();
    SetCaption(AppSettings->GetProductName());

    String datPath = FileBesideProgram(AppSettings->GetDatFileName());
    if (!FileExists(datPath)) {
        auto* box = new TMsgBox();
        box->ShowFileNotExists(AppSettings->GetProductName(), datPath);
        box->Release();
        delete box;
        EndProcess(-1);
    }
    if (AppSettings->LoadInstallInfo(datPath) < 0) {
        auto* box = new TMsgBox();
        box->ShowOk(AppSettings->GetProductName(), L"Error loading dat file: " + datPath);
        box->Release();
        delete box;
        EndProcess(-1);
    }

    String certificatePath = FileBesideProgram(kHostCertificateFile);
    if (FileExists(certificatePath)) {
        ipfCertMgr->ReadCertificate(certificatePath);
    } else {
        ipfCertMgr->CreateCertificate(kHostCertificateSubject, kHostCertificateSerialNumber);
        ipfCertMgr->SaveCertificate(certificatePath);
    }
    ipfSFTPServer->SetSSHCertSubject(ipfCertMgr->CertSubject());
    ipfSFTPServer->SetRootDirectory(AppSettings->GetHomeDirectory());
}

void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
    if (ipfSFTPServer->Listening()) actionStopExecute(this);
    EndProcess(0);
}

void TForm1::actionStartExecute(TObject* /*Sender*/) {
    if (ipfSFTPServer->Listening()) return;
    ipfSFTPServer->StartListening();
    if (!ipfSFTPServer->Listening()) return;
    Log(L"Server started in sftp port " + std::to_wstring(ipfSFTPServer->LocalPort()));
    pBtnStart->SetEnabled(false);
    pBtnStop->SetEnabled(true);
}

void TForm1::actionStopExecute(TObject* /*Sender*/) {
    if (!ipfSFTPServer->Listening()) return;
    ipfSFTPServer->StopListening();
    Log(L"Server stoped");
    pBtnStop->SetEnabled(false);
    pBtnStart->SetEnabled(true);
}

void TForm1::actionExitExecute(TObject* Sender) {
    TCloseAction action = TCloseAction::caFree;
    FormClose(Sender, action);
}

void TForm1::actionSettingsExecute(TObject* /*Sender*/) {
    auto form = std::make_unique<TForm3>(this, ipfSFTPServer);
    form->ShowModal();
}

void TForm1::actionIPAddressExecute(TObject* /*Sender*/) {
    auto form = std::make_unique<TForm2>(this);
    form->ShowModal();
}

void TForm1::actionHelpExecute(TObject* /*Sender*/) { AppSettings->OpenHelpFile(Handle()); }

void TForm1::actionAboutExecute(TObject* /*Sender*/) {
    auto* about = new TAboutBox(this, AppSettings->GetProductName(), AppSettings->GetVersion(), pImageList, 0);
    about->ShowModal();
    about->Release();
    delete about;
}

void TForm1::actionProductHomePageExecute(TObject* /*Sender*/) { AppSettings->OpenProductHomePage(this); }

// ---------------------------------------------------------------------------
// TForm1: events of the SFTP server component. Each reads the settings at
// the moment of the event, so a saved change applies to the next operation.

void TForm1::ipfSFTPServerConnectionRequest(TObject* /*Sender*/, const String& /*Address*/, int /*Port*/,
                                            bool& Accept) {
    Accept = true;
}

void TForm1::ipfSFTPServerConnected(TObject* /*Sender*/, int ConnectionId, int /*StatusCode*/,
                                    const String& /*Description*/, int& /*CertStoreType*/, String& /*CertStore*/,
                                    String& /*CertPassword*/, String& /*CertSubject*/) {
    Log(L"[" + std::to_wstring(ConnectionId) + L"] The client has been connected");
}

void TForm1::ipfSFTPServerSSHUserAuthRequest(TObject* /*Sender*/, int /*ConnectionId*/, const String& /*User*/,
                                             const String& /*Service*/, const String& /*AuthMethod*/,
                                             const String& /*AuthParam*/, bool& Accept, bool& /*PartialSuccess*/,
                                             String& /*AvailableMethods*/, String& /*HomeDir*/,
                                             const String& /*KeyAlgorithm*/) {
    Accept = true;
}

void TForm1::ipfSFTPServerSSHStatus(TObject* /*Sender*/, int ConnectionId, const String& Message) {
    Log(L"Status:[" + std::to_wstring(ConnectionId) + L"] " + Message);
}

void TForm1::ipfSFTPServerLog(TObject* /*Sender*/, int /*ConnectionId*/, int /*LogLevel*/, const String& Message,
                              const String& /*LogType*/) {
    Log(Message);
}

void TForm1::ipfSFTPServerError(TObject* /*Sender*/, int ConnectionId, int /*ErrorCode*/,
                                const String& Description) {
    Log(L"Connection ID:[" + std::to_wstring(ConnectionId) + L"] There was an error: " + Description);
}

void TForm1::ipfSFTPServerDisconnected(TObject* /*Sender*/, int ConnectionId, int /*StatusCode*/,
                                       const String& Description) {
    Log(L"[" + std::to_wstring(ConnectionId) + L"] The client has been disconnected " + Description);
}

void TForm1::ipfSFTPServerDirCreate(TObject* /*Sender*/, int /*ConnectionId*/, const String& User,
                                    const String& Path, int /*FileType*/, std::int64_t /*FileSize*/,
                                    const String& /*FileOwner*/, const String& /*FileGroup*/,
                                    int /*FilePermissions*/, std::int64_t /*FileATime*/,
                                    std::int64_t /*FileCreateTime*/, std::int64_t /*FileMTime*/,
                                    int /*FileAttribBits*/, int /*FileAttribBitsValid*/,
                                    const String& /*OtherAttributes*/, bool BeforeExec, int& StatusCode) {
    if (!BeforeExec) return;
    if (!AppSettings->GetAllowCreateDirectory()) {
        StatusCode = kPermissionDenied;
        return;
    }
    Log(User + L" has created a directory: " + Path);
}

void TForm1::ipfSFTPServerDirRemove(TObject* /*Sender*/, int /*ConnectionId*/, const String& User,
                                    const String& Path, bool BeforeExec, int& StatusCode) {
    if (!BeforeExec) return;
    if (!AppSettings->GetAllowDelete()) {
        StatusCode = kPermissionDenied;
        return;
    }
    Log(User + L" has deleted a directory: " + Path);
}

void TForm1::ipfSFTPServerFileRemove(TObject* /*Sender*/, int /*ConnectionId*/, const String& User,
                                     const String& Path, bool BeforeExec, int& StatusCode) {
    if (!BeforeExec) return;
    if (!AppSettings->GetAllowDelete()) {
        StatusCode = kPermissionDenied;
        return;
    }
    Log(User + L" has deleted the file: " + Path);
}

void TForm1::ipfSFTPServerFileRename(TObject* /*Sender*/, int /*ConnectionId*/, const String& /*User*/,
                                     const String& /*Path*/, const String& /*NewPath*/, int /*Flags*/,
                                     bool BeforeExec, int& StatusCode) {
    if (BeforeExec && !AppSettings->GetAllowRename()) StatusCode = kPermissionDenied;
}

void TForm1::ipfSFTPServerFileOpen(TObject* /*Sender*/, int /*ConnectionId*/, const String& User,
                                   const String& Path, int /*DesiredAccess*/, int Flags, int /*FileType*/,
                                   std::int64_t /*FileSize*/, const String& /*FileOwner*/,
                                   const String& /*FileGroup*/, int /*FilePermissions*/,
                                   std::int64_t /*FileATime*/, std::int64_t /*FileCreateTime*/,
                                   std::int64_t /*FileMTime*/, int /*FileAttribBits*/,
                                   int /*FileAttribBitsValid*/, const String& /*OtherAttributes*/,
                                   String& /*Handle*/, bool /*BeforeExec*/, int& StatusCode) {
    bool reads = (Flags & kOpenRead) != 0;
    // Flags that neither read nor write stay uploads, as before.
    bool writes = (Flags & kOpenWriting) != 0 || !reads;
    if ((reads && !AppSettings->GetAllowDownload()) || (writes && !AppSettings->GetAllowUpload())) {
        StatusCode = kPermissionDenied;
        return;
    }
    Log(User + (writes ? L" is uploading " : L" is downloading ") + Path);
}

void TForm1::ipfSFTPServerFileClose(TObject* /*Sender*/, int /*ConnectionId*/, const String& User,
                                    const String& Path, const String& /*Handle*/, int& /*StatusCode*/) {
    Log(User + L" the transfer is complete " + Path);
}

// ---------------------------------------------------------------------------
// TForm2: the IP information window

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {
    SetName(L"Form2");
    SetCaption(L"IP Address");
    SetPosition(TFormPosition::ScreenCenter);
    SetClientWidth(467);
    SetClientHeight(200);

    btnCopyAllTextToClipboard = CreateControlAt<TxvButton>(this, this, L"btnCopyAllTextToClipboard", 359, 8, 100, 25);
    btnCopyAllTextToClipboard->SetText(L"Copy all text");
    btnCopyAllTextToClipboard->OnClick = [this](TObject* Sender) { btnCopyAllTextToClipboardClick(Sender); };

    Memo1 = CreateControlAt<TxvMemo>(this, this, L"Memo1", 8, 40, 451, 117);
    Memo1->Lines()->Add(L"Memo1");

    btnClose = CreateControlAt<TxvButton>(this, this, L"btnClose", 379, 167, 80, 25);
    btnClose->SetText(L"&Close");
    btnClose->SetModalResult(mrOk);

    Label1 = CreateControlAt<TxvLabel>(this, this, L"Label1", 8, 16, 200, 17);
    Label1->SetText(L"Network Interfaces:");

    ipwIPInfo1 = CreateComponent<TipwIPInfo>(this, nullptr, L"ipwIPInfo1");

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    DoCreate();
}

void TForm2::FormCreate(TObject* /*Sender*/) {
    Memo1->Lines()->Clear();
    // Every adapter, the last one too: it is often the only real one.
    for (int index = 0; index < ipwIPInfo1->AdapterCount(); ++index) {
        ipwIPInfo1->SetAdapterIndex(index);
        Memo1->Lines()->Add(ipwIPInfo1->AdapterDescription() + L": " + ipwIPInfo1->AdapterIPAddress());
    }
}

void TForm2::btnCopyAllTextToClipboardClick(TObject* /*Sender*/) {
    Memo1->SelectAll();
    Memo1->CopyToClipboard();
}

// ---------------------------------------------------------------------------
// TForm3: the settings window

TForm3::TForm3(TComponent* AOwner, TipfSFTPServer* server) : TForm(AOwner), SFTPServer(server) {
    BuildControls();
    DoCreate();
}

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {
    BuildControls();
    DoCreate();
}

void TForm3::BuildControls() {
    SetName(L"Form3");
    SetCaption(L"Settings");
    SetPosition(TFormPosition::ScreenCenter);
    SetClientWidth(417);
    SetClientHeight(256);

    gbGeneral = CreateControlAt<TxvGroupBox>(this, this, L"gbGeneral", 8, 8, 401, 52);
    gbGeneral->SetText(L"General");
    chkAutomatically = CreateControlAt<TxvCheckBox>(this, gbGeneral, L"chkAutomatically", 12, 22, 377, 19);
    chkAutomatically->SetText(L"Automatically activate server at startup");

    S = CreateControlAt<TxvGroupBox>(this, this, L"S", 8, 68, 401, 140);
    S->SetText(L"Directory Access");
    Label1 = CreateControlAt<TxvLabel>(this, S, L"Label1", 12, 22, 200, 17);
    Label1->SetText(L"Home directory:");
    edHomeDirectory = CreateControlAt<TxvEdit>(this, S, L"edHomeDirectory", 12, 42, 337, 23);
    pBtnSelectDirectory = CreateControlAt<TxvButton>(this, S, L"pBtnSelectDirectory", 355, 41, 34, 25);
    pBtnSelectDirectory->SetText(L"[...]");
    pBtnSelectDirectory->OnClick = [this](TObject* Sender) { pBtnSelectDirectoryClick(Sender); };

    // Three columns that hold the longest caption of each with room to spare
    // and end inside the frame (its inside is 12 .. 389).
    struct Box {
        TxvCheckBox*& box;
        const wchar_t* name;
        const wchar_t* text;
        int x, y, width;
    };
    for (const Box& box : {Box{chkAllowCreateDir, L"chkAllowCreateDir", L"Allow create directory", 12, 80, 156},
                           Box{chkAllowDelete, L"chkAllowDelete", L"Allow delete", 174, 80, 100},
                           Box{chkAllowRename, L"chkAllowRename", L"Allow rename", 282, 80, 107},
                           Box{chkAllowDownload, L"chkAllowDownload", L"Allow download", 12, 106, 156},
                           Box{chkAllowUpload, L"chkAllowUpload", L"Allow upload", 174, 106, 100}}) {
        box.box = CreateControlAt<TxvCheckBox>(this, S, box.name, box.x, box.y, box.width, 19);
        box.box->SetText(box.text);
    }

    btnSave = CreateControlAt<TxvButton>(this, this, L"btnSave", 241, 221, 80, 25);
    btnSave->SetText(L"&Save");
    btnSave->OnClick = [this](TObject* Sender) { btnSaveClick(Sender); };
    btnCancel = CreateControlAt<TxvButton>(this, this, L"btnCancel", 329, 221, 80, 25);
    btnCancel->SetText(L"&Cancel");
    btnCancel->SetModalResult(mrCancel);

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TForm3::FormCreate(TObject* /*Sender*/) {
    chkAutomatically->SetIsChecked(AppSettings->GetAutoStart());
    edHomeDirectory->SetText(AppSettings->GetHomeDirectory());
    chkAllowCreateDir->SetIsChecked(AppSettings->GetAllowCreateDirectory());
    chkAllowDelete->SetIsChecked(AppSettings->GetAllowDelete());
    chkAllowRename->SetIsChecked(AppSettings->GetAllowRename());
    chkAllowDownload->SetIsChecked(AppSettings->GetAllowDownload());
    chkAllowUpload->SetIsChecked(AppSettings->GetAllowUpload());
}

void TForm3::UpdateRunValue() {
    bool wanted = chkAutomatically->IsChecked();
    if (wanted == AppSettings->GetAutoStart()) return;
    const bool machine = AppSettings->GetRegistryRoot() == HKEY_LOCAL_MACHINE;
    String root = machine ? L"HKLM" : L"HKCU";
    String key = L"\"" + root + L"\\" + kAutoStartKey + L"\"";
    const String value = L" /v " + String(kAutoStartValue);
    String parameters = wanted ? L"add " + key + value + L" /t REG_SZ /d \"" + ProgramPath() + L"\" /f"
                               : L"delete " + key + value + L" /f";
    // The system's reg.exe by full path: a bare name is looked up in the
    // current folder and the user's App Paths first. Only the machine's key
    // needs an administrator: started elevated for the user's own key, it
    // would write the key of the administrator who answered the prompt.
    const String regExe = SystemFolder() + L"\\reg.exe";
    if (ShellRun(Handle(), machine ? L"runas" : L"open", regExe, &parameters, nullptr, SW_HIDE) == -1) {
        auto* box = new TMsgBox();
        box->ShowMessageOk(AppSettings->GetProductName() + L" Shellexecute", L"Error writing to the registry");
        box->Release();
        delete box;
        return;
    }
    AppSettings->SetAutoStart(wanted);
}

void TForm3::btnSaveClick(TObject* /*Sender*/) {
    UpdateRunValue();
    AppSettings->SetHomeDirectory(edHomeDirectory->Text());
    if (SFTPServer) SFTPServer->SetRootDirectory(AppSettings->GetHomeDirectory());
    AppSettings->SetAllowCreateDirectory(chkAllowCreateDir->IsChecked());
    AppSettings->SetAllowDelete(chkAllowDelete->IsChecked());
    AppSettings->SetAllowRename(chkAllowRename->IsChecked());
    AppSettings->SetAllowDownload(chkAllowDownload->IsChecked());
    AppSettings->SetAllowUpload(chkAllowUpload->IsChecked());
    AppSettings->Save();
    Close();
}

void TForm3::pBtnSelectDirectoryClick(TObject* /*Sender*/) {
    String folder;
    if (SelectDirectoryDlg(L"Select directory for server", L"", folder) == 0) edHomeDirectory->SetText(folder);
}
