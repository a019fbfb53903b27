#include "uninstaller/Unit2.h"

#include <windows.h>

#include "framework/classes.h"
#include "framework/ioutils.h"
#include "support/msgbox.h"
#include "support/selfdelete.h"
#include "uninstaller/exitfolder.h"
#include "framework/componentbuild.h"
#include "uninstaller/installlog.h"
#include "uninstaller/program.h"
#include "uninstaller/runvalue.h"
#include "uninstaller/uninstallersettings.h"

namespace {

// Pause after each record, in milliseconds.
constexpr DWORD kStepPause = 100;

}  // namespace

String ProgressText(int index, int count)
{
    int percent = count > 1 ? index * 100 / (count - 1) : 100;
    return std::to_wstring(percent) + L"% progress";
}

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner)
{
    SetName(L"Form2");
    SetCaption(L"Form2");
    SetPosition(TFormPosition::ScreenCenter);
    SetClientWidth(402);
    SetClientHeight(313);

    xvActionList1 = CreateComponent<TxvActionList>(this, nullptr, L"xvActionList1");
    actionExit = CreateAction(this, xvActionList1, L"actionExit", L"E&xit", [this](TObject* s) { actionExitExecute(s); });
    actionUninstall = CreateAction(this, xvActionList1, L"actionUninstall", L"&Uninstall",
                                   [this](TObject* s) { actionUninstallExecute(s); });

    LabelPorcentageBar = CreateComponent<TxvLabel>(this, this, L"LabelPorcentageBar");
    LabelPorcentageBar->Position()->SetPoint(8, 5);
    LabelPorcentageBar->TextSettings()->SetWordWrap(false);
    LabelPorcentageBar->SetAutoSize(true);
    LabelPorcentageBar->SetText(L"LabelPorcentageBar");

    // As wide as the memo: the designed 395 ran one pixel past the client area.
    pBar = CreateControlAt<TxvProgressBar>(this, this, L"pBar", 8, 23, 385, 17);
    pBar->SetOrientation(TOrientation::Horizontal);

    MemoInfo = CreateControlAt<TxvMemo>(this, this, L"MemoInfo", 8, 48, 385, 228);
    MemoInfo->SetReadOnly(true);
    MemoInfo->Margins()->SetLeft(4);
    MemoInfo->Margins()->SetTop(4);
    MemoInfo->Margins()->SetRight(4);
    MemoInfo->Lines()->Add(L"MemoInfo");

    btnExit = CreateControlAt<TxvButton>(this, this, L"btnExit", 160, 280, 75, 25);
    btnExit->SetAction(actionExit);
    btnExit->SetTabOrder(2);

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    DoCreate();
}

void TForm2::FormCreate(TObject* /*Sender*/)
{
    SetCaption(UninstallerSettings->GetLog()->ValueOf(L"SOFTWARENAME") + L" uninstaller");
    MemoInfo->Lines()->Clear();
}

void TForm2::FormActivate(TObject* Sender)
{
    if (Activated) return;
    Activated = true;
    actionUninstallExecute(Sender);
}

void TForm2::FormClose(TObject* Sender, TCloseAction& /*Action*/)
{
    actionExitExecute(Sender);
}

void TForm2::actionUninstallExecute(TObject* /*Sender*/)
{
    TInstallLog* log = UninstallerSettings->GetLog();
    if (!FileExists(log->GetFileName())) {
        TMsgBox* box = NewMsgBox();
        box->ShowFileNotExists(UninstallerSettings->GetTitle(), log->GetFileName());
        box->Release();
        delete box;
        return;
    }
    const int count = log->Count();
    pBar->SetMin(0);
    pBar->SetMax(static_cast<float>(count - 1));
    pBar->SetValue(0);
    for (int i = 0; i < count; ++i) {
        log->ProcessRecord(log->NameAt(i), log->ValueAt(i), MemoInfo);
        pBar->SetValue(static_cast<float>(i));
        LabelPorcentageBar->SetText(ProgressText(i, count));
        Application->ProcessMessages();
        Sleep(kStepPause);
    }
    RemoveRunValue(*log, MemoInfo);
    log->SetFinished(true);
    MemoInfo->Lines()->Add(L"The uninstallation process has ended");
}

void TForm2::actionExitExecute(TObject* /*Sender*/)
{
    TInstallLog* log = UninstallerSettings->GetLog();
    if (!log->GetFinished()) EndProcess(0);

    TStringList files;
    files.Add(FileBesideProgram(L"uninstall.exe"));
    files.Add(FileBesideProgram(L"uninstall.dat"));
    TStringList folders;
    // Only a folder that holds nothing but the product's files goes: the
    // batch deletes those by name, then removes the empty folder.
    String installFolder = FolderToRemoveAtExit(*log, GetModuleFolder(), files);
    if (!installFolder.empty()) folders.Add(installFolder);
    int result = -1;
    try {
        result = RunSelfDeleteBatch(files, folders);
    } catch (const Exception&) {
        // The batch file could not be written: as for a batch that did not start.
        result = -1;
    }
    EndProcess(result == -1 ? -1 : 0);
}
