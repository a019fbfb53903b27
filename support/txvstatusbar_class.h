/*
 * Declares a TStatusBar subclass with only constructor and destructor.
 */
#pragma once
#include "framework/stdctrls.h"

class TxvStatusBar : public TStatusBar {
public:
    explicit TxvStatusBar(TComponent* AOwner);
    ~TxvStatusBar() override;
};
