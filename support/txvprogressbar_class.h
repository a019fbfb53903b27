/*
 * Declares a TProgressBar subclass with only constructor and destructor.
 */
#pragma once
#include "framework/progressbar.h"

class TxvProgressBar : public TProgressBar {
public:
    explicit TxvProgressBar(TComponent* AOwner);
    ~TxvProgressBar() override;
};
