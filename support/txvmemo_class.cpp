/*
 * Presets the memostyle style lookup at construction; destruction is default.
 */
#include "support/txvmemo_class.h"

TxvMemo::TxvMemo(TComponent* AOwner) : TMemo(AOwner) {
    SetStyleLookup(L"memostyle");
}

TxvMemo::~TxvMemo() = default;
