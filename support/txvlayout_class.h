/*
 * Declares a TLayout subclass with only constructor and destructor.
 */
#pragma once
#include "framework/layouts.h"

class TxvLayout : public TLayout {
public:
    explicit TxvLayout(TComponent* AOwner);
    ~TxvLayout() override;
};
