#pragma once
// The server's three windows: the main window with the SFTP components
// (TForm1), the IP information window (TForm2) and the settings window
// (TForm3).
#include <cstdint>

#include "framework/forms.h"
#include "framework/sysutils.h"
#include "support/txvaction_class.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvcheckbox_class.h"
#include "support/txvedit_class.h"
#include "support/txvglyph_class.h"
#include "support/txvgroupbox_class.h"
#include "support/txvimagelist_class.h"
#include "support/txvlabel_class.h"
#include "support/txvlayout_class.h"
#include "support/txvmainmenu_class.h"
#include "support/txvmemo_class.h"
#include "support/txvspeedbutton_class.h"
#include "support/txvstatusbar_class.h"

class TMenuItem;
class TipfCertMgr;
class TipfSFTPServer;
class TipwIPInfo;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);

    TxvImageList* pImageList;
    TxvActionList* pActionList;
    TxvAction* actionStart;
    TxvAction* actionStop;
    TxvAction* actionIPAddress;
    TxvAction* actionSettings;
    TxvAction* actionHelp;
    TxvAction* actionAbout;
    TxvAction* actionProductHomePage;
    TxvAction* actionExit;
    TxvMainMenu* pMainMenu;
    TxvLayout* xvLayout1;
    TxvSpeedButton* pBtnStart;
    TxvSpeedButton* pBtnStop;
    TxvSpeedButton* pBtnIPAddress;
    TxvSpeedButton* pBtnSettings;
    TxvSpeedButton* pBtnHelp;
    TxvSpeedButton* pBtnExit;
    TxvGlyph* xvGlyph1;
    TxvGlyph* xvGlyph2;
    TxvGlyph* xvGlyph3;
    TxvGlyph* xvGlyph4;
    TxvGlyph* xvGlyph5;
    TxvGlyph* xvGlyph6;
    TxvMemo* pMemoInfo;
    TxvStatusBar* xvStatusBar1;
    TipfCertMgr* ipfCertMgr;
    TipfSFTPServer* ipfSFTPServer;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void actionStartExecute(TObject* Sender);
    void actionStopExecute(TObject* Sender);
    void actionExitExecute(TObject* Sender);
    void actionSettingsExecute(TObject* Sender);
    void actionIPAddressExecute(TObject* Sender);
    void actionHelpExecute(TObject* Sender);
    void actionAboutExecute(TObject* Sender);
    void actionProductHomePageExecute(TObject* Sender);

    void ipfSFTPServerConnectionRequest(TObject* Sender, const String& Address, int Port, bool& Accept);
    void ipfSFTPServerConnected(TObject* Sender, int ConnectionId, int StatusCode, const String& Description,
                                int& CertStoreType, String& CertStore, String& CertPassword, String& CertSubject);
    void ipfSFTPServerSSHUserAuthRequest(TObject* Sender, int ConnectionId, const String& User, const String& Service,
                                         const String& AuthMethod, const String& AuthParam, bool& Accept,
                                         bool& PartialSuccess, String& AvailableMethods, String& HomeDir,
                                         const String& KeyAlgorithm);
    void ipfSFTPServerSSHStatus(TObject* Sender, int ConnectionId, const String& Message);
    void ipfSFTPServerLog(TObject* Sender, int ConnectionId, int LogLevel, const String& Message,
                          const String& LogType);
    void ipfSFTPServerError(TObject* Sender, int ConnectionId, int ErrorCode, const String& Description);
    void ipfSFTPServerDisconnected(TObject* Sender, int ConnectionId, int StatusCode, const String& Description);
    void ipfSFTPServerDirCreate(TObject* Sender, int ConnectionId, const String& User, const String& Path,
                                int FileType, std::int64_t FileSize, const String& FileOwner, const String& FileGroup,
                                int FilePermissions, std::int64_t FileATime, std::int64_t FileCreateTime,
                                std::int64_t FileMTime, int FileAttribBits, int FileAttribBitsValid,
                                const String& OtherAttributes, bool BeforeExec, int& StatusCode);
    void ipfSFTPServerDirRemove(TObject* Sender, int ConnectionId, const String& User, const String& Path,
                                bool BeforeExec, int& StatusCode);
    void ipfSFTPServerFileRemove(TObject* Sender, int ConnectionId, const String& User, const String& Path,
                                 bool BeforeExec, int& StatusCode);
    void ipfSFTPServerFileRename(TObject* Sender, int ConnectionId, const String& User, const String& Path,
                                 const String& NewPath, int Flags, bool BeforeExec, int& StatusCode);
    void ipfSFTPServerFileOpen(TObject* Sender, int ConnectionId, const String& User, const String& Path,
                               int DesiredAccess, int Flags, int FileType, std::int64_t FileSize,
                               const String& FileOwner, const String& FileGroup, int FilePermissions,
                               std::int64_t FileATime, std::int64_t FileCreateTime, std::int64_t FileMTime,
                               int FileAttribBits, int FileAttribBitsValid, const String& OtherAttributes,
                               String& Handle, bool BeforeExec, int& StatusCode);
    void ipfSFTPServerFileClose(TObject* Sender, int ConnectionId, const String& User, const String& Path,
                                const String& Handle, int& StatusCode);

private:
    void BuildActions();
    void BuildMenu();
    void BuildToolBar();
    void BindServerEvents();
    TxvSpeedButton* AddToolButton(const wchar_t* name, TxvAction* action, int x, TxvGlyph*& glyph,
                                  const wchar_t* glyphName);
    void Log(const String& line);
};

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* AOwner);

    TxvButton* btnCopyAllTextToClipboard;
    TxvMemo* Memo1;
    TxvButton* btnClose;
    TxvLabel* Label1;
    TipwIPInfo* ipwIPInfo1;

    void FormCreate(TObject* Sender);
    void btnCopyAllTextToClipboardClick(TObject* Sender);
};

class TForm3 : public TForm {
public:
    TForm3(TComponent* AOwner, TipfSFTPServer* server);
    explicit TForm3(TComponent* AOwner);

    TxvGroupBox* gbGeneral;
    TxvCheckBox* chkAutomatically;
    TxvGroupBox* S;
    TxvLabel* Label1;
    TxvEdit* edHomeDirectory;
    TxvButton* pBtnSelectDirectory;
    TxvCheckBox* chkAllowCreateDir;
    TxvCheckBox* chkAllowDelete;
    TxvCheckBox* chkAllowRename;
    TxvCheckBox* chkAllowDownload;
    TxvCheckBox* chkAllowUpload;
    TxvButton* btnSave;
    TxvButton* btnCancel;

    // Not owned; null when the window was made without a server.
    TipfSFTPServer* SFTPServer = nullptr;

    void FormCreate(TObject* Sender);
    void btnSaveClick(TObject* Sender);
    void pBtnSelectDirectoryClick(TObject* Sender);

private:
    void BuildControls();
    void UpdateRunValue();
};
