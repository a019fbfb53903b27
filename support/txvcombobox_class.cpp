/*
 * Presets the comboeditstyle lookup and offers a selector for the first item.
 */
#include "support/txvcombobox_class.h"

TxvComboBox::TxvComboBox(TComponent* AOwner) : TComboBox(AOwner) {
    SetStyleLookup(L"comboeditstyle");
}

TxvComboBox::~TxvComboBox() = default;

int TxvComboBox::SelectFirstItem() {
    SetItemIndex(Items()->Count() > 0 ? 0 : -1);
    return 0;
}
