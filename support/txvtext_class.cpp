/*
 * Forwards the owner to TText; nothing else is set or freed.
 */
#include "support/txvtext_class.h"

TxvText::TxvText(TComponent* AOwner) : TText(AOwner) {}

TxvText::~TxvText() = default;
