/*
 * Declares a TPanel subclass with only constructor and destructor.
 */
#pragma once
#include "framework/stdctrls.h"

class TxvPanel : public TPanel {
public:
    explicit TxvPanel(TComponent* AOwner);
    ~TxvPanel() override;
};
