/*
 * Declares a TAction subclass with only an owner constructor and destructor.
 */
#pragma once
#include "framework/actions.h"

class TxvAction : public TAction {
public:
    explicit TxvAction(TComponent* AOwner);
    ~TxvAction() override;
};
