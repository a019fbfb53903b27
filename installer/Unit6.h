#pragma once
// Page 7 of the wizard: the install run.
#include "framework/forms.h"
#include "support/txvaction_class.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvlabel_class.h"
#include "support/txvmemo_class.h"
#include "support/txvpanel_class.h"
#include "support/txvprogressbar_class.h"
#include "support/txvtimer_class.h"

class TStringList;

class TForm7 : public TForm {
public:
    explicit TForm7(TComponent* AOwner);

    TxvPanel* xvPanel1;
    TxvLabel* LabelInstalling;
    TxvLabel* LabelPleaseWait;
    TxvPanel* xvPanel2;
    TxvLabel* LabelProgress;
    TxvProgressBar* pBar;
    TxvMemo* MemoLog;
    TxvButton* btnNext;
    TxvTimer* pTimer;
    TxvActionList* xvActionList1;
    TxvAction* actionNext;

    bool RunStarted = false;
    bool Activated = false;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void pTimerTimer(TObject* Sender);
    void actionNextExecute(TObject* Sender);

    // 0 after a successful run; after a failure the process ends with -1.
    int RunInstall();

private:
    void QueueShortcuts(const String& folder);
    // The shortcuts, every item, then both records; false and the box's text
    // when an item failed. Whatever is thrown on the way passes on.
    bool InstallItems(const String& folder, String& failure);
    // Every item in list order; false and the kind when one fails.
    bool PerformItems(TStringList& log, String& failedKind);
    void ShowProgress(int index, int count);
    void WriteRecords(const String& folder, const TStringList& log);
    [[noreturn]] void EndWithError(const String& text);
};
