/*
 * Forwards the owner to TLayout; nothing else is set or freed.
 */
#include "support/txvlayout_class.h"

TxvLayout::TxvLayout(TComponent* AOwner) : TLayout(AOwner) {}

TxvLayout::~TxvLayout() = default;
