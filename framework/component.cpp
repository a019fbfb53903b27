#include "framework/component.h"

#include <windows.h>

#include <algorithm>

namespace {
bool SameName(const String& a, const String& b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}
}  // namespace

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    state_ |= csDestroying;
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) return nullptr;
    return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const String& name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameName(c->Name(), name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this) return;
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    // Deleting one component may delete others (its children): take the
    // last one each time instead of iterating.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
}

TUiObject::TUiObject(TComponent* AOwner) : TComponent(AOwner) {}

TUiObject::~TUiObject() {
    DeleteChildren();
    if (parent_) parent_->RemoveObject(this);
}

void TUiObject::SetParent(TUiObject* parent) {
    if (parent == parent_ || parent == this) return;
    if (parent_) {
        TUiObject* old = parent_;
        auto it = std::find(old->children_.begin(), old->children_.end(), this);
        if (it != old->children_.end()) old->children_.erase(it);
        parent_ = nullptr;
        old->DoRemoveObject(this);
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    ParentChanged();
    if (parent_) parent_->DoAddObject(this);
}

void TUiObject::RemoveObject(TUiObject* child) {
    if (child && child->parent_ == this) child->SetParent(nullptr);
}

TUiObject* TUiObject::Children(int index) const {
    if (index < 0 || index >= ChildrenCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

void TUiObject::DeleteChildren() {
    while (!children_.empty()) delete children_.back();  // each child leaves the list
}
