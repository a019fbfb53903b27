#pragma once
// Building a window's designed components in code: each with its owner,
// name and, for controls, its parent and place.
#include <type_traits>

#include "framework/component.h"
#include "framework/controls.h"

template <class T>
T* Create(TComponent* owner, TUiObject* parent, const wchar_t* name)
{
    T* component = new T(owner);
    component->SetName(name);
    if constexpr (std::is_base_of_v<TUiObject, T>) {
        if (parent) component->SetParent(parent);
    }
    return component;
}

template <class T>
T* CreateAt(TComponent* owner, TUiObject* parent, const wchar_t* name, int x, int y, int width, int height)
{
    T* control = Create<T>(owner, parent, name);
    control->SetBounds(x, y, width, height);
    return control;
}
