/*
 * Declares a TCheckBox subclass with only constructor and destructor.
 */
#pragma once
#include "framework/stdctrls.h"

class TxvCheckBox : public TCheckBox {
public:
    explicit TxvCheckBox(TComponent* AOwner);
    ~TxvCheckBox() override;
};
