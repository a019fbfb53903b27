/*
 * Forwards the owner to TImageList; nothing else is set or freed.
 */
#include "support/txvimagelist_class.h"

TxvImageList::TxvImageList(TComponent* AOwner) : TImageList(AOwner) {}

TxvImageList::~TxvImageList() = default;
