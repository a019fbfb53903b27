#pragma once
// TLayout: an invisible container that groups and aligns its children.
#include "framework/controls.h"

class TLayout : public TControl {
public:
    explicit TLayout(TComponent* AOwner);
    bool IsContainer() const override { return true; }
};
