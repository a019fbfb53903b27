/*
 * Declares a TLabel subclass with only constructor and destructor.
 */
#pragma once
#include "framework/stdctrls.h"

class TxvLabel : public TLabel {
public:
    explicit TxvLabel(TComponent* AOwner);
    ~TxvLabel() override;
};
