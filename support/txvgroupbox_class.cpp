/*
 * Presets the groupboxstyle style lookup at construction; destruction is default.
 */
#include "support/txvgroupbox_class.h"

TxvGroupBox::TxvGroupBox(TComponent* AOwner) : TGroupBox(AOwner) {
    SetStyleLookup(L"groupboxstyle");
}

TxvGroupBox::~TxvGroupBox() = default;
