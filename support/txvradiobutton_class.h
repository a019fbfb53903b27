/*
 * Declares a TRadioButton subclass with only constructor and destructor.
 */
#pragma once
#include "framework/radiobutton.h"

class TxvRadioButton : public TRadioButton {
public:
    explicit TxvRadioButton(TComponent* AOwner);
    ~TxvRadioButton() override;
};
