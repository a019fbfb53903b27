#pragma once
// Building a page's designed components in code: name, owner and parent
// in one call, as a window definition would give them.
#include <type_traits>

#include "framework/actions.h"
#include "framework/component.h"
#include "framework/controls.h"

template <class T>
T* CreateComponent(TComponent* owner, TUiObject* parent, const wchar_t* name) {
    T* component = new T(owner);
    component->SetName(name);
    if constexpr (std::is_base_of_v<TUiObject, T>) {
        if (parent) component->SetParent(parent);
    }
    return component;
}

template <class T>
T* CreateControlAt(TComponent* owner, TUiObject* parent, const wchar_t* name, int x, int y, int width, int height) {
    T* control = CreateComponent<T>(owner, parent, name);
    control->SetBounds(x, y, width, height);
    return control;
}

// An action of a window's action list: its name, caption, picture and handler.
template <class T = TAction>
T* CreateAction(TComponent* owner, TActionList* list, const wchar_t* name, const wchar_t* text, TNotifyEvent onExecute,
                int imageIndex = -1) {
    T* action = CreateComponent<T>(owner, nullptr, name);
    action->SetActionList(list);
    action->SetText(text);
    action->SetImageIndex(imageIndex);
    action->OnExecute = std::move(onExecute);
    return action;
}
