/*
 * Forwards the owner to TAction; nothing else is set or freed.
 */
#include "support/txvaction_class.h"

TxvAction::TxvAction(TComponent* AOwner) : TAction(AOwner) {}

TxvAction::~TxvAction() = default;
