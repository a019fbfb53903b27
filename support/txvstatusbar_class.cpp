/*
 * Forwards the owner to TStatusBar; nothing else is set or freed.
 */
#include "support/txvstatusbar_class.h"

TxvStatusBar::TxvStatusBar(TComponent* AOwner) : TStatusBar(AOwner) {}

TxvStatusBar::~TxvStatusBar() = default;
