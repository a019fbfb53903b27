#pragma once
// Lays out aligned children inside a parent's client area (framework internal).
#include <vector>

#include "framework/controls.h"

void AlignChildren(const std::vector<TUiObject*>& children, TRect area, const TBounds& padding);
// Children that take part in tab navigation, in tab order.
std::vector<TControl*> TabChildren(const TUiObject* parent);
void RenumberTabOrders(TUiObject* parent, TControl* moved, int newOrder);
