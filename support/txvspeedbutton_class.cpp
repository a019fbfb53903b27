/*
 * Presets the speedbuttonstyle style lookup at construction; destruction is default.
 */
#include "support/txvspeedbutton_class.h"

TxvSpeedButton::TxvSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {
    SetStyleLookup(L"speedbuttonstyle");
}

TxvSpeedButton::~TxvSpeedButton() = default;
