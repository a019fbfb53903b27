/*
 * Declares a TText subclass with only constructor and destructor.
 */
#pragma once
#include "framework/objects.h"

class TxvText : public TText {
public:
    explicit TxvText(TComponent* AOwner);
    ~TxvText() override;
};
