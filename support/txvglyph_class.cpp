/*
 * Forwards the owner to TGlyph; nothing else is set or freed.
 */
#include "support/txvglyph_class.h"

TxvGlyph::TxvGlyph(TComponent* AOwner) : TGlyph(AOwner) {}

TxvGlyph::~TxvGlyph() = default;
