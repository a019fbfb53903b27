/*
 * Declares a TGlyph subclass with only constructor and destructor.
 */
#pragma once
#include "framework/objects.h"

class TxvGlyph : public TGlyph {
public:
    explicit TxvGlyph(TComponent* AOwner);
    ~TxvGlyph() override;
};
