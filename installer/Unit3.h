#pragma once
// Wizard page 4: the destination folder.
#include "framework/forms.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txveditpath_class.h"
#include "support/txvlabel_class.h"
#include "support/txvpanel_class.h"

class TAction;

class TForm4 : public TForm {
public:
    explicit TForm4(TComponent* AOwner);

    TxvActionList* xvActionList1;
    TAction* actionBack;
    TAction* actionNext;
    TAction* actionExit;
    TxvPanel* xvPanel1;
    TxvLabel* xvLabel1;
    TxvLabel* pLabelWhereShould;
    TxvPanel* xvPanel2;
    TxvLabel* pLabelWillInstall;
    TxvEditPath* EditPath;
    TxvButton* btnBrowse;
    TxvLabel* pLabelSizeForInstall;
    TxvButton* btnBack;
    TxvButton* btnNext;
    TxvButton* btnExit;

    bool Activated = false;
    bool GoingBack = false;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnBrowseClick(TObject* Sender);
    void actionNextExecute(TObject* Sender);
    void actionBackExecute(TObject* Sender);
    void actionExitExecute(TObject* Sender);

private:
    // An OK box titled with the product name.
    void ShowOk(const String& text);
    // Why a folder, or the way to it, cannot hold an all-users install; empty
    // when it can.
    static String UntrustedFolderText(const String& folder);
};
