/*
 * Presets the editstyle style lookup at construction; destruction is default.
 */
#include "support/txvedit_class.h"

TxvEdit::TxvEdit(TComponent* AOwner) : TEdit(AOwner) {
    SetStyleLookup(L"editstyle");
}

TxvEdit::~TxvEdit() = default;
