/*
 * Declares a TGroupBox subclass with only constructor and destructor.
 */
#pragma once
#include "framework/stdctrls.h"

class TxvGroupBox : public TGroupBox {
public:
    explicit TxvGroupBox(TComponent* AOwner);
    ~TxvGroupBox() override;
};
