#include "installer/Unit6.h"

#include <windows.h>

#include <memory>

#include "framework/classes.h"
#include "framework/ioutils.h"
#include "installer/Unit7.h"
#include "framework/process.h"
#include "installer/earlierrecords.h"
#include "installer/installitems.h"
#include "installer/installsettings.h"
#include "installer/installtarget.h"
#include "framework/componentbuild.h"
#include "support/msgbox.h"
#include "support/xorfile.h"

namespace {

String BoolWord(bool value) { return value ? L"True" : L"False"; }

String ScopeText() { return InstallSettings->GetAllUsers() ? L"allusers" : L"meonly"; }

void AddHeaderLines(TStrings& lines, const String& folder) {
    lines.Add(L"SOFTWARENAME=" + InstallSettings->GetProductName());
    lines.Add(L"SOFTWAREVERSION=" + InstallSettings->GetVersion());
    lines.Add(L"INSTALLFORALLUSERS=" + BoolWord(InstallSettings->GetAllUsers()));
    lines.Add(L"INSTALLDIRECTORY=" + folder);
}

String RegKeyHomeLine() { return L"REGKEYHOME=" + ScopeText() + L";" + InstallSettings->GetRegistryKey(); }

void SaveXored(const TStrings& lines, const String& folder, const String& name, const TXorKey& key) {
    std::unique_ptr<TMemoryStream> stream = StringsToXorStream(lines, key);
    SaveToInstallFolder(folder, InstallSettings->GetAllUsers(), name, *stream);
}

// What a thrown value says, for the page's log and box.
String FailureText() {
    String text = CurrentExceptionMessage();
    return text.empty() ? String(L"Unknown error") : text;
}

}  // namespace

TForm7::TForm7(TComponent* AOwner) : TForm(AOwner) {
    SetName(L"Form7");
    SetCaption(L"Form7");
    SetPosition(TFormPosition::ScreenCenter);
    SetBorderStyle(TFormBorderStyle::Single);
    SetClientWidth(603);
    SetClientHeight(430);

    xvActionList1 = CreateComponent<TxvActionList>(this, nullptr, L"xvActionList1");
    actionNext = CreateAction<TxvAction>(this, xvActionList1, L"actionNext", L"&Next",
                                         [this](TObject* Sender) { actionNextExecute(Sender); });
    // Held back until the run has succeeded: the finish page must not open
    // over a partial install whose records are not written yet.
    actionNext->SetEnabled(false);

    xvPanel1 = CreateComponent<TxvPanel>(this, this, L"xvPanel1");
    xvPanel1->SetHeight(49);
    xvPanel1->SetAlign(TAlignLayout::Top);
    LabelInstalling = CreateControlAt<TxvLabel>(this, xvPanel1, L"LabelInstalling", 6, 4, 580, 19);
    LabelInstalling->SetText(L"Installation process");
    LabelPleaseWait = CreateControlAt<TxvLabel>(this, xvPanel1, L"LabelPleaseWait", 14, 25, 572, 19);

    xvPanel2 = CreateComponent<TxvPanel>(this, this, L"xvPanel2");
    xvPanel2->SetHeight(344);
    xvPanel2->SetAlign(TAlignLayout::Top);
    LabelProgress = CreateControlAt<TxvLabel>(this, xvPanel2, L"LabelProgress", 14, 6, 300, 15);
    pBar = CreateControlAt<TxvProgressBar>(this, xvPanel2, L"pBar", 14, 22, 557, 17);
    pBar->SetOrientation(TOrientation::Horizontal);
    MemoLog = CreateControlAt<TxvMemo>(this, xvPanel2, L"MemoLog", 14, 45, 573, 284);
    MemoLog->SetReadOnly(true);
    MemoLog->Lines()->Add(L"Log");

    btnNext = CreateControlAt<TxvButton>(this, this, L"btnNext", 507, 399, 80, 22);
    btnNext->SetAction(actionNext);

    pTimer = CreateComponent<TxvTimer>(this, nullptr, L"pTimer");
    pTimer->SetInterval(10);
    pTimer->SetEnabled(true);
    pTimer->SetOnTimer([this](TObject* Sender) { pTimerTimer(Sender); });

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    DoCreate();
}

void TForm7::FormCreate(TObject* /*Sender*/) {
    MemoLog->Lines()->Clear();
    SetCaption(L"Setup " + InstallSettings->GetProductName() + L" " + InstallSettings->GetVersion());
    LabelPleaseWait->SetText(L"Please wait while " + InstallSettings->GetProductName() +
                             L" is being installed on this computer.");
    LabelProgress->SetText(L"0");
}

void TForm7::FormActivate(TObject* /*Sender*/) {
    if (Activated) return;
    Activated = true;
    if (btnNext->CanFocusNow()) btnNext->SetFocus();
}

void TForm7::FormClose(TObject* /*Sender*/, TCloseAction& Action) { Action = TCloseAction::caNone; }

void TForm7::pTimerTimer(TObject* /*Sender*/) {
    if (RunStarted) return;
    RunStarted = true;
    pTimer->SetEnabled(false);
    RunInstall();
}

void TForm7::actionNextExecute(TObject* /*Sender*/) {
    auto* page = new TForm8(this);
    page->ShowModal();
    delete page;
}

void TForm7::QueueShortcuts(const String& folder) {
    const bool allUsers = InstallSettings->GetAllUsers();
    const String product = InstallSettings->GetProductName();
    const String program = folder + L"\\" + InstallSettings->GetExeFileName();
    const String uninstaller = folder + L"\\" + InstallSettings->GetUninstallerFileName();
    if (InstallSettings->GetCreateDesktopShortcut()) {
        String desktop = allUsers ? InstallSettings->GetCommonDesktopDir() : InstallSettings->GetUserDesktopDir();
        InstallSettings->AddShortcutItem(desktop + L"\\" + InstallSettings->GetShortcutFileName(), program, product,
                                         program, 0, folder);
    }
    if (InstallSettings->GetCreateStartMenuShortcut()) {
        String programs = allUsers ? InstallSettings->GetCommonProgramsDir() : InstallSettings->GetUserProgramsDir();
        InstallSettings->AddShortcutItem(programs + L"\\" + InstallSettings->GetShortcutFileName(), program, product,
                                         program, 0, folder);
        InstallSettings->AddShortcutItem(programs + L"\\" + InstallSettings->GetUninstallShortcutFileName(),
                                         uninstaller, product, uninstaller, 0, folder);
    }
}

void TForm7::ShowProgress(int index, int count) {
    pBar->SetValue(static_cast<float>(index));
    int percent = count > 1 ? index * 100 / (count - 1) : 100;
    LabelProgress->SetText(std::to_wstring(percent) + L"% progress");
    Application->ProcessMessages();
    Sleep(static_cast<DWORD>(InstallSettings->GetStepDelayMs()));
}

void TForm7::WriteRecords(const String& folder, const TStringList& log) {
    const TXorKey key{ScrambleKey};
    SaveXored(log, folder, InstallSettings->GetInstallLogFileName(), key);
    TStringList info;
    AddHeaderLines(info, folder);
    info.Add(RegKeyHomeLine());
    SaveXored(info, folder, InstallSettings->GetDatFileName(), key);
}

bool TForm7::PerformItems(TStringList& log, String& failedKind) {
    TKeyedList* items = InstallSettings->GetItems();
    const int count = items->GetCount();
    pBar->SetMin(0);
    pBar->SetMax(static_cast<float>(count - 1));
    pBar->SetValue(0);
    for (int i = 0; i < count; ++i) {
        const String kind = items->GetKey(i);
        int result;
        // Whatever an item throws (a file that cannot be written, a standard
        // library error, memory running out) fails it like any other
        // failure: the records of what was done still get written.
        try {
            result = PerformInstallItem(InstallSettings, kind, items->GetObject(i), MemoLog, &log);
        } catch (...) {
            MemoLog->Lines()->Add(FailureText());
            result = -1;
        }
        if (result == -1) {
            failedKind = kind;
            return false;
        }
        ShowProgress(i, count);
    }
    return true;
}

bool TForm7::InstallItems(const String& folder, String& failure) {
    QueueShortcuts(folder);
    TStringList log;
    AddHeaderLines(log, folder);
    String failedKind;
    const bool performed = PerformItems(log, failedKind);
    if (!performed) {
        failure = L"Code:" + failedKind + L", error run installer for install " + InstallSettings->GetProductName();
        // The log below replaces an earlier install's: what that one wrote
        // and this run did not must stay listed for the uninstaller.
        AddEarlierRecords(folder + L"\\" + InstallSettings->GetInstallLogFileName(), log);
    }
    log.Add(L"FILE=" + InstallSettings->GetDatFileName());
    log.Add(RegKeyHomeLine());
    log.Add(L"DIRECTORY=" + folder);
    WriteRecords(folder, log);
    return performed;
}

void TForm7::EndWithError(const String& text) {
    auto* box = new TMsgBox();
    box->ShowOk(InstallSettings->GetProductName(), text);
    box->Release();
    delete box;
    EndProcess(-1);
}

int TForm7::RunInstall() {
    const String folder = InstallSettings->GetInstallDirectory();
    if (!PrepareInstallFolder(folder, InstallSettings->GetAllUsers())) {
        String text = L"Error creating directory " + folder;
        MemoLog->Lines()->Add(text);
        EndWithError(text);
    }

    String failure;
    bool failed;
    try {
        failed = !InstallItems(folder, failure);
    } catch (...) {
        // Anything else thrown on the way (a record that cannot be written)
        // ends the run as failed too, never a page that cannot go on.
        const String text = FailureText();
        MemoLog->Lines()->Add(text);
        if (failure.empty()) failure = text;
        failed = true;
    }
    if (failed) {
        MemoLog->Lines()->Add(L"This process ends with errors");
        EndWithError(failure);
    }
    MemoLog->Lines()->Add(L"This process has been successfully completed");
    InstallSettings->SetLaunchInfo(folder + L"\\" + InstallSettings->GetExeFileName());
    actionNext->SetEnabled(true);
    btnNext->SetFocus();
    return 0;
}
