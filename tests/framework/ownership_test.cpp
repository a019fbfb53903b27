#include <gtest/gtest.h>

#include "framework/forms.h"
#include "framework/layouts.h"
#include "framework/stdctrls.h"

namespace {

// Counts destructions to see who frees what.
struct Counted : TComponent {
    Counted(TComponent* owner, int& deaths) : TComponent(owner), deaths_(deaths) {}
    ~Counted() override { ++deaths_; }
    int& deaths_;
};

struct CountedLabel : TLabel {
    CountedLabel(TComponent* owner, int& deaths) : TLabel(owner), deaths_(deaths) {}
    ~CountedLabel() override { ++deaths_; }
    int& deaths_;
};

TEST(Ownership, OwnerFreesWhatItOwnsAndFindsByName) {
    int deaths = 0;
    auto* owner = new TComponent(nullptr);
    auto* a = new Counted(owner, deaths);
    auto* b = new Counted(owner, deaths);
    a->SetName(L"pBtnNo");
    b->SetName(L"Other");
    b->SetTag(42);
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(0), a);
    EXPECT_EQ(owner->Components(2), nullptr);
    EXPECT_EQ(owner->Components(-1), nullptr);
    EXPECT_EQ(owner->FindComponent(L"PBTNNO"), a);  // case does not matter
    EXPECT_EQ(owner->FindComponent(L"missing"), nullptr);
    EXPECT_EQ(owner->FindComponent(L""), nullptr);
    EXPECT_EQ(b->Tag(), 42);
    EXPECT_EQ(a->Owner(), owner);
    delete owner;
    EXPECT_EQ(deaths, 2);
}

TEST(Ownership, DeletedComponentLeavesItsOwner) {
    int deaths = 0;
    TComponent owner(nullptr);
    auto* a = new Counted(&owner, deaths);
    auto* b = new Counted(&owner, deaths);
    delete a;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), b);
    owner.RemoveComponent(b);  // given up: the owner no longer frees it
    EXPECT_EQ(b->Owner(), nullptr);
    owner.DestroyComponents();
    EXPECT_EQ(deaths, 1);
    delete b;
    EXPECT_EQ(deaths, 2);
}

TEST(Ownership, ParentFreesChildrenOwnedElsewhere) {
    int deaths = 0;
    auto* form = TForm::CreateNew(nullptr);
    auto* layout = new TLayout(form);
    layout->SetParent(form);
    auto* label = new CountedLabel(form, deaths);
    label->SetParent(layout);
    const int before = form->ComponentCount();
    delete layout;  // takes its child along; both leave the form's list
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(form->ComponentCount(), before - 2);
    auto* survivor = new CountedLabel(form, deaths);
    survivor->SetParent(form);
    delete form;
    EXPECT_EQ(deaths, 2);
}

TEST(Ownership, ControlsGetWindowsInsideTheirParents) {
    auto* form = TForm::CreateNew(nullptr);
    auto* group = new TGroupBox(form);
    group->SetParent(form);
    group->SetBounds(10, 10, 200, 100);
    auto* edit = new TEdit(form);
    edit->SetParent(group);
    edit->SetBounds(5, 20, 100, 22);
    ASSERT_NE(edit->WindowHandle(), nullptr);
    EXPECT_EQ(GetParent(edit->WindowHandle()), group->WindowHandle());
    EXPECT_EQ(GetParent(group->WindowHandle()), form->WindowHandle());
    RECT r;
    GetWindowRect(edit->WindowHandle(), &r);
    MapWindowPoints(nullptr, group->WindowHandle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 100);
    // Moving a control to another parent moves its window there.
    edit->SetParent(form);
    EXPECT_EQ(GetParent(edit->WindowHandle()), form->WindowHandle());
    HWND hwnd = edit->WindowHandle();
    delete form;
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
