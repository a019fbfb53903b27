/*
 * Presets the checkboxstyle style lookup at construction; destruction is default.
 */
#include "support/txvcheckbox_class.h"

TxvCheckBox::TxvCheckBox(TComponent* AOwner) : TCheckBox(AOwner) {
    SetStyleLookup(L"checkboxstyle");
}

TxvCheckBox::~TxvCheckBox() = default;
