#pragma once
// Object model: components with an owner that frees what it owns, and the
// parent/child tree that visual objects live in.
#include <cstdint>
#include <vector>

#include "framework/uitypes.h"

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// Component state flags; csDesigning is never set in a running program.
using TComponentState = std::uint32_t;
constexpr TComponentState csLoading = 1;
constexpr TComponentState csDesigning = 2;
constexpr TComponentState csDestroying = 4;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    // Frees every owned component (last created first), then leaves the owner.
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const String& Name() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    std::intptr_t Tag() const { return tag_; }
    void SetTag(std::intptr_t tag) { tag_ = tag; }
    TComponentState ComponentState() const { return state_; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;  // nullptr outside 0..count-1
    // Owned component with that name (case-insensitive), or nullptr.
    TComponent* FindComponent(const String& name) const;

    void InsertComponent(TComponent* component);  // takes ownership
    void RemoveComponent(TComponent* component);  // gives ownership up
    void DestroyComponents();

protected:
    void SetComponentState(TComponentState state) { state_ = state; }

private:
    TComponent* owner_ = nullptr;
    String name_;
    std::intptr_t tag_ = 0;
    TComponentState state_ = 0;
    std::vector<TComponent*> components_;
};

// A component that sits in a parent/child tree. Deleting a parent deletes
// its children too; a child can be owned by someone else than its parent.
class TUiObject : public TComponent {
public:
    explicit TUiObject(TComponent* AOwner);
    ~TUiObject() override;

    TUiObject* Parent() const { return parent_; }
    void SetParent(TUiObject* parent);
    void AddObject(TUiObject* child) { child->SetParent(this); }
    void RemoveObject(TUiObject* child);
    int ChildrenCount() const { return static_cast<int>(children_.size()); }
    TUiObject* Children(int index) const;
    const std::vector<TUiObject*>& ChildList() const { return children_; }
    void DeleteChildren();

protected:
    virtual void DoAddObject(TUiObject* /*child*/) {}
    virtual void DoRemoveObject(TUiObject* /*child*/) {}
    virtual void ParentChanged() {}

private:
    TUiObject* parent_ = nullptr;
    std::vector<TUiObject*> children_;
};
