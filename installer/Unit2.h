#pragma once
// Wizard page 3: the licence agreement.
#include "framework/forms.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvlabel_class.h"
#include "support/txvmemo_class.h"
#include "support/txvpanel_class.h"
#include "support/txvradiobutton_class.h"

class TAction;

class TForm3 : public TForm {
public:
    explicit TForm3(TComponent* AOwner);

    TxvActionList* xvActionList1;
    TAction* actionBack;
    TAction* actionNext;
    TAction* actionExit;
    TxvPanel* xvPanel1;
    TxvLabel* xvLabel1;
    TxvLabel* xvLabel2;
    TxvPanel* xvPanel2;
    TxvLabel* xvLabel3;
    TxvMemo* MemoLicense;
    TxvRadioButton* rbIAccept;
    TxvRadioButton* rbIDoNotAccept;
    TxvButton* btnBack;
    TxvButton* btnNext;
    TxvButton* btnExit;

    bool Activated = false;
    bool GoingBack = false;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void rbIAcceptChange(TObject* Sender);
    void rbIDoNotAcceptChange(TObject* Sender);
    void actionNextExecute(TObject* Sender);
    void actionBackExecute(TObject* Sender);
    void actionExitExecute(TObject* Sender);
};
