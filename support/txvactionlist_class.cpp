/*
 * Forwards the owner to TActionList; construction and destruction add nothing.
 */
#include "support/txvactionlist_class.h"

TxvActionList::TxvActionList(TComponent* AOwner) : TActionList(AOwner) {}

TxvActionList::~TxvActionList() = default;
