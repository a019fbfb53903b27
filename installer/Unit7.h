/*
 * Declares the final wizard page's form: the component pointers its layout fills in, an Activated
 * flag that starts false, and the handlers for creation, activation, closing and the Finish
 * action, which these declarations do not order.
 */
#pragma once
// Wizard page 8: the installation is complete; Finish may start the program.
#include "framework/forms.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvcheckbox_class.h"
#include "support/txvglyph_class.h"
#include "support/txvimagelist_class.h"
#include "support/txvlabel_class.h"
#include "support/txvpanel_class.h"

class TAction;

class TForm8 : public TForm {
public:
    explicit TForm8(TComponent* AOwner);

    TxvImageList* pImageList;
    TxvActionList* xvActionList1;
    TAction* actionFinish;
    TxvPanel* xvPanel1;
    TxvLabel* LabelTitle;
    TxvLabel* LabelPleaseWait;
    TxvCheckBox* CheckBoxLaunch;
    TxvGlyph* xvGlyph1;
    TxvButton* btnFinish;

    bool Activated = false;

    void FormCreate(TObject* Sender);
    void actionFinishExecute(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    // Being [[noreturn]], every call must leave by throwing or by ending the process; it never
    // returns to its caller.
    [[noreturn]] void FailWith(const String& text);
};
