/*
 * Walks, counts, checks and fills tree view items. VisitAll passes each top-level item to
 * VisitItem, which calls fn on the item before recursing into its children, so every walk reaches
 * a parent before its children. The check helpers pass lambdas that test an item's state before
 * setting it, and the fill helpers build owned items through AddItem and AddRun.
 */
#include "support/treehelpers.h"

#include <string>

namespace {

void VisitItem(TTreeViewItem* item, const TTreeItemProc& fn)
{
    fn(item);
    int count = item->Count();
    for (int i = 0; i < count; ++i) VisitItem(item->ItemByIndex(i), fn);
}

void VisitAll(TTreeView* view, const TTreeItemProc& fn)
{
    int count = view->Count();
    for (int i = 0; i < count; ++i) VisitItem(view->GetTreeItem(i), fn);
}

TTreeViewItem* AddItem(TComponent* owner, TUiObject* parent, const String& text)
{
    auto* item = new TTreeViewItem(owner);
    item->SetText(text);
    parent->AddObject(item);
    return item;
}

// Adds "<prefix>0" .. under parent; after the item at index i, children(i, item) runs.
void AddRun(TComponent* owner, TUiObject* parent, const String& prefix, int count,
            const std::function<void(int, TTreeViewItem*)>& children = {})
{
    for (int i = 0; i < count; ++i) {
        TTreeViewItem* item = AddItem(owner, parent, prefix + std::to_wstring(i));
        if (children) children(i, item);
    }
}

} // namespace

int CountChildItems(TTreeViewItem* item)
{
    int total = 0;
    int count = item->Count();
    for (int i = 0; i < count; ++i) {
        TTreeViewItem* child = item->ItemByIndex(i);
        // Each child adds one for itself plus all its descendants: Root 1 of FillDemoTree has 4
        // children and 3 more under the third, which gives 7.
        total += 1 + (child->Count() > 0 ? CountChildItems(child) : 0);
    }
    return total;
}

int CountTreeItems(TTreeView* view)
{
    int total = 0;
    int count = view->Count();
    for (int i = 0; i < count; ++i) {
        TTreeViewItem* item = view->GetTreeItem(i);
        // For FillDemoTree's tree this gives 1 + 7 for Root 1 and 1 + 9 for Root 2, 18 in all.
        total += 1 + (item->Count() > 0 ? CountChildItems(item) : 0);
    }
    return total;
}

int CheckAllItems(TTreeView* view)
{
    VisitAll(view, [](TTreeViewItem* item) {
        // Testing first means SetIsChecked runs only on items whose state changes; the other check
        // helpers follow the same pattern.
        if (!item->IsChecked()) item->SetIsChecked(true);
    });
    return 0;
}

int CheckSelectedItems(TTreeView* view)
{
    VisitAll(view, [](TTreeViewItem* item) {
        if (item->IsSelected() && !item->IsChecked()) item->SetIsChecked(true);
    });
    return 0;
}

int CheckUnselectedItems(TTreeView* view)
{
    VisitAll(view, [](TTreeViewItem* item) {
        if (!item->IsSelected() && !item->IsChecked()) item->SetIsChecked(true);
    });
    return 0;
}

int UncheckAllItems(TTreeView* view)
{
    VisitAll(view, [](TTreeViewItem* item) {
        if (item->IsChecked()) item->SetIsChecked(false);
    });
    return 0;
}

int UncheckSelectedItems(TTreeView* view)
{
    VisitAll(view, [](TTreeViewItem* item) {
        if (item->IsSelected() && item->IsChecked()) item->SetIsChecked(false);
    });
    return 0;
}

int UncheckUnselectedItems(TTreeView* view)
{
    VisitAll(view, [](TTreeViewItem* item) {
        if (!item->IsSelected() && item->IsChecked()) item->SetIsChecked(false);
    });
    return 0;
}

int InvertCheckedItems(TTreeView* view)
{
    // There is no test here: every item is set, each to the opposite of its state.
    VisitAll(view, [](TTreeViewItem* item) { item->SetIsChecked(!item->IsChecked()); });
    return 0;
}

void AddNumberedItems(TUiObject* parent, int count)
{
    AddRun(parent, parent, L"Item ", count);
}

void FillDemoTree(TUiObject* parent)
{
    TTreeViewItem* root1 = AddItem(parent, parent, L"Root 1");
    AddRun(parent, root1, L"Sub root 1:", 4, [&](int i, TTreeViewItem* item) {
        // The lambda runs right after each item is added, so only the third sub root (i == 2) gets
        // children.
        if (i == 2) AddRun(parent, item, L"Sub root 11:", 3);
    });
    root1->Expand();

    TTreeViewItem* root2 = AddItem(parent, parent, L"Root 2");
    AddRun(parent, root2, L"Sub root 2:", 5, [&](int i, TTreeViewItem* item) {
        if (i == 1) AddRun(parent, item, L"Sub root 21:", 2);
        if (i == 3) AddRun(parent, item, L"Sub root 23:", 2);
    });
    root2->Expand();
}

int FreeTagObjects(TTreeView* view, const TTagObjectProc& fn)
{
    VisitAll(view, [&](TTreeViewItem* item) {
        // Only items that hold a tag object are touched, and the item's reference is cleared after
        // fn, so a later walk will not hand the object out again.
        if (TObject* tag = item->TagObject()) {
            fn(tag);
            item->SetTagObject(nullptr);
        }
    });
    return 0;
}

int ForEachTreeItem(TTreeView* view, const TTreeItemProc& fn)
{
    VisitAll(view, fn);
    return 0;
}
