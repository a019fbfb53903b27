#pragma once
// The removal window: on its first activation it removes what every record
// of the install log names, with progress and one memo line per outcome;
// leaving it after a finished removal starts the self-deleting batch.
#include "framework/actions.h"
#include "framework/forms.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvlabel_class.h"
#include "support/txvmemo_class.h"
#include "support/txvprogressbar_class.h"

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* AOwner);

    TxvLabel* LabelPorcentageBar;
    TxvProgressBar* pBar;
    TxvMemo* MemoInfo;
    TxvButton* btnExit;
    TxvActionList* xvActionList1;
    TAction* actionExit;
    TAction* actionUninstall;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void actionUninstallExecute(TObject* Sender);
    void actionExitExecute(TObject* Sender);

private:
    bool Activated = false;
};

// The label's text after record i of n: "i * 100 / (n - 1)% progress";
// a log of one record shows 100.
String ProgressText(int index, int count);
