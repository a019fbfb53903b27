/*
 * Sets editstyle again after TxvEdit's constructor has already set it.
 */
#include "support/txveditpath_class.h"

TxvEditPath::TxvEditPath(TComponent* AOwner) : TxvEdit(AOwner) {
    SetStyleLookup(L"editstyle");
}

TxvEditPath::~TxvEditPath() = default;
