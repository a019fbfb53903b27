/*
 * Forwards the owner to TImage; nothing else is set or freed.
 */
#include "support/txvimage_class.h"

TxvImage::TxvImage(TComponent* AOwner) : TImage(AOwner) {}

TxvImage::~TxvImage() = default;
