#pragma once
#include "framework/timer.h"

// Not a styled control: nothing to preset.
class TxvTimer : public TTimer {
public:
    explicit TxvTimer(TComponent* AOwner);
    ~TxvTimer() override;
};
