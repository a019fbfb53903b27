#pragma once
// The confirmation window: names the product to remove and, when the user
// confirms, starts the uninstaller again with "//admprivileges", elevated
// for an all-users install only.
#include "framework/forms.h"
#include "support/txvaction_class.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvglyph_class.h"
#include "support/txvimagelist_class.h"
#include "support/txvlabel_class.h"
#include "support/txvpanel_class.h"

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);

    TxvPanel* xvPanel1;
    TxvGlyph* xvGlyph1;
    TxvLabel* LabelMessage;
    TxvButton* xvButton1;
    TxvButton* btnUnInstall;
    TxvButton* btnExit;
    TxvActionList* pActionList;
    TxvAction* actionUninstall;
    TxvAction* actionExit;
    TxvAction* actionAboutMe;
    TxvImageList* pImageList;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void actionUninstallExecute(TObject* Sender);
    void actionExitExecute(TObject* Sender);
    void actionAboutMeExecute(TObject* Sender);

private:
    bool Activated = false;
};

// The pictures of the uninstaller's image list, carried as resources.
void LoadUninstallerPictures(TCustomImageList& images);
