/*
 * Constructs a timer with its owner; nothing is preset here.
 */
#include "support/txvtimer_class.h"

TxvTimer::TxvTimer(TComponent* AOwner) : TTimer(AOwner) {}

TxvTimer::~TxvTimer() = default;
