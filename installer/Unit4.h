#pragma once
// Wizard page 5: the shortcuts to create.
#include "framework/forms.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvcheckbox_class.h"
#include "support/txvlabel_class.h"
#include "support/txvpanel_class.h"

class TAction;

class TForm5 : public TForm {
public:
    explicit TForm5(TComponent* AOwner);

    TxvActionList* xvActionList1;
    TAction* actionBack;
    TAction* actionNext;
    TAction* actionExit;
    TxvPanel* xvPanel1;
    TxvLabel* xvLabel1;
    TxvLabel* xvLabel2;
    TxvPanel* xvPanel2;
    TxvLabel* LabelSelectAdditionalTasks;
    TxvLabel* xvLabel5;
    TxvCheckBox* cbShortcutDesktop;
    TxvCheckBox* cbShortcutInStartMenu;
    TxvButton* btnBack;
    TxvButton* btnNext;
    TxvButton* btnExit;

    bool Activated = false;
    bool GoingBack = false;

    void FormCreate(TObject* Sender);
    void actionNextExecute(TObject* Sender);
    void actionBackExecute(TObject* Sender);
    void actionExitExecute(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    void StoreChoices();
};
