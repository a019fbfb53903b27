#pragma once
// Helpers that count, check, fill and walk the items of a tree view. The
// walks go depth first: an item, then its children in order (each followed
// by its own), then the next item of the level.
#include <functional>

#include "framework/treeview.h"

using TTreeItemProc = std::function<void(TTreeViewItem* item)>;
using TTagObjectProc = std::function<void(TObject* tagObject)>;

// Items at every depth.
int CountTreeItems(TTreeView* view);
int CountChildItems(TTreeViewItem* item);

// Each returns 0 and changes only the items whose state differs.
int CheckAllItems(TTreeView* view);
int CheckSelectedItems(TTreeView* view);
int CheckUnselectedItems(TTreeView* view);
int UncheckAllItems(TTreeView* view);
int UncheckSelectedItems(TTreeView* view);
int UncheckUnselectedItems(TTreeView* view);
int InvertCheckedItems(TTreeView* view);

// Adds "Item 0" .. "Item <count-1>" to the parent (view or item), which
// also owns them.
void AddNumberedItems(TUiObject* parent, int count);
// Two expanded roots with 18 items in all, owned by the parent.
void FillDemoTree(TUiObject* parent);

// Hands every tag object to fn and clears it on its item. Returns 0.
int FreeTagObjects(TTreeView* view, const TTagObjectProc& fn);
// Hands every item to fn. Returns 0.
int ForEachTreeItem(TTreeView* view, const TTreeItemProc& fn);
