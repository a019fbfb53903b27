/*
 * Presets the progressbarstyle style lookup at construction; destruction is default.
 */
#include "support/txvprogressbar_class.h"

TxvProgressBar::TxvProgressBar(TComponent* AOwner) : TProgressBar(AOwner) {
    SetStyleLookup(L"progressbarstyle");
}

TxvProgressBar::~TxvProgressBar() = default;
