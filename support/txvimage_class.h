/*
 * Declares a TImage subclass with only constructor and destructor.
 */
#pragma once
#include "framework/objects.h"

class TxvImage : public TImage {
public:
    explicit TxvImage(TComponent* AOwner);
    ~TxvImage() override;
};
