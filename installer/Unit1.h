#pragma once
// The first two wizard pages: the install mode (TForm1) and the language
// of the agreement text (TForm2).
#include "framework/forms.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvcombobox_class.h"
#include "support/txvglyph_class.h"
#include "support/txvimagelist_class.h"
#include "support/txvlabel_class.h"
#include "support/txvlayout_class.h"
#include "support/txvpanel_class.h"

class TAction;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);

    TxvImageList* pImageList;
    TxvActionList* xvActionList1;
    TAction* actionInstallForAllUsers;
    TAction* actionInstallForMeOnly;
    TAction* actionExit;
    TxvPanel* xvPanel1;
    TxvLabel* xvLabel1;
    TxvLabel* pLabelCanBeInstalled;
    TxvLayout* xvLayout1;
    TxvButton* xvButton1;
    TxvButton* xvButton2;
    TxvGlyph* xvGlyph1;
    TxvButton* btnAboutMe;
    TxvButton* btnExit;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void actionInstallForAllUsersExecute(TObject* Sender);
    void actionInstallForMeOnlyExecute(TObject* Sender);
    void btnAboutMeClick(TObject* Sender);
    void btnExitClick(TObject* Sender);
    void actionExitExecute(TObject* Sender);

private:
    void BuildModeButtons();
};

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* AOwner);

    TxvImageList* pImageList;
    TxvActionList* xvActionList1;
    TAction* actionNext;
    TAction* actionExit;
    TxvPanel* xvPanel1;
    TxvLabel* pLabelSelectLanguage;
    TxvComboBox* pLanguajes;
    TxvGlyph* xvGlyph1;
    TxvButton* btnNext;
    TxvButton* btnExit;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void actionNextExecute(TObject* Sender);
    void actionExitExecute(TObject* Sender);
};

extern TForm1* Form1;
extern TForm2* Form2;
