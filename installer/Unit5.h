#pragma once
// Wizard page 6: the summary before the install run.
#include "framework/forms.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvlabel_class.h"
#include "support/txvmemo_class.h"
#include "support/txvpanel_class.h"

class TAction;

class TForm6 : public TForm {
public:
    explicit TForm6(TComponent* AOwner);

    TxvActionList* xvActionList1;
    TAction* actionBack;
    TAction* actionInstall;
    TAction* actionExit;
    TxvPanel* xvPanel1;
    TxvLabel* xvLabel1;
    TxvLabel* LabelSetupIsNowReady;
    TxvPanel* xvPanel2;
    TxvLabel* LabelClickTheInstall;
    TxvLabel* LabelLog;
    TxvMemo* MemoLog;
    TxvButton* btnBack;
    TxvButton* btnInstall;
    TxvButton* btnExit;

    bool Activated = false;
    bool GoingBack = false;

    void FormCreate(TObject* Sender);
    void actionInstallExecute(TObject* Sender);
    void actionBackExecute(TObject* Sender);
    void actionExitExecute(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};
