/*
 * Declares a TActionList subclass with only a constructor and destructor.
 */
#pragma once
#include "framework/actions.h"

class TxvActionList : public TActionList {
public:
    explicit TxvActionList(TComponent* AOwner);
    ~TxvActionList() override;
};
