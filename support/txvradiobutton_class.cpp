/*
 * Presets the radiobuttonstyle style lookup at construction; destruction is default.
 */
#include "support/txvradiobutton_class.h"

TxvRadioButton::TxvRadioButton(TComponent* AOwner) : TRadioButton(AOwner) {
    SetStyleLookup(L"radiobuttonstyle");
}

TxvRadioButton::~TxvRadioButton() = default;
