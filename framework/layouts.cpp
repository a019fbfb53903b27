#include "framework/layouts.h"

TLayout::TLayout(TComponent* AOwner) : TControl(AOwner) {
    SetSize(50, 50);
    SetTabStop(false);
}
