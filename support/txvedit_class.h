/*
 * Declares a TEdit subclass with only constructor and destructor.
 */
#pragma once
#include "framework/stdctrls.h"

class TxvEdit : public TEdit {
public:
    explicit TxvEdit(TComponent* AOwner);
    ~TxvEdit() override;
};
