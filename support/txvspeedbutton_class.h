/*
 * Declares a TSpeedButton subclass with only constructor and destructor.
 */
#pragma once
#include "framework/stdctrls.h"

class TxvSpeedButton : public TSpeedButton {
public:
    explicit TxvSpeedButton(TComponent* AOwner);
    ~TxvSpeedButton() override;
};
