/*
 * Declares a TMemo subclass with only constructor and destructor.
 */
#pragma once
#include "framework/memo.h"

class TxvMemo : public TMemo {
public:
    explicit TxvMemo(TComponent* AOwner);
    ~TxvMemo() override;
};
