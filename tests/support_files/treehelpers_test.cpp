// Tree-view helpers on the item model (no window).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "framework/treeview.h"
#include "support/treehelpers.h"

namespace {

// Collects item texts in ForEachTreeItem order, which the demo test shows is depth-first with each
// parent before its children.
std::vector<String> Texts(TTreeView* view)
{
    std::vector<String> texts;
    ForEachTreeItem(view, [&](TTreeViewItem* item) { texts.push_back(item->Text()); });
    return texts;
}

TEST(TreeHelpers, DemoTreeShapeAndWalkOrder)
{
    TTreeView view(nullptr);
    FillDemoTree(&view);
    // Two roots with 7 and 9 descendants give 18; Count sees only the 2 top-level items while
    // GlobalCount and CountTreeItems see all 18.
    EXPECT_EQ(CountTreeItems(&view), 18);
    EXPECT_EQ(view.Count(), 2);
    EXPECT_EQ(view.GlobalCount(), 18);
    EXPECT_EQ(Texts(&view), (std::vector<String>{
                                L"Root 1", L"Sub root 1:0", L"Sub root 1:1", L"Sub root 1:2", L"Sub root 11:0",
                                L"Sub root 11:1", L"Sub root 11:2", L"Sub root 1:3", L"Root 2", L"Sub root 2:0",
                                L"Sub root 2:1", L"Sub root 21:0", L"Sub root 21:1", L"Sub root 2:2", L"Sub root 2:3",
                                L"Sub root 23:0", L"Sub root 23:1", L"Sub root 2:4"}));
    TTreeViewItem* root1 = view.GetTreeItem(0);
    EXPECT_TRUE(root1->IsExpanded());
    EXPECT_TRUE(view.GetTreeItem(1)->IsExpanded());
    EXPECT_FALSE(root1->ItemByIndex(2)->IsExpanded());
    // CountChildItems counts all descendants: Root 1's four children plus the three "Sub root 11"
    // grandchildren make 7.
    EXPECT_EQ(CountChildItems(root1), 7);
    EXPECT_EQ(root1->ItemByIndex(2)->ItemByIndex(0)->ParentItem(), root1->ItemByIndex(2));
    EXPECT_EQ(root1->ItemByIndex(2)->ItemByIndex(0)->TreeView(), &view);
    // Every item belongs to the object the tree was filled into.
    EXPECT_EQ(root1->ItemByIndex(2)->ItemByIndex(0)->Owner(), &view);
    // One component per item, since FillDemoTree makes the view own nested items too, unlike
    // AddNumberedItems below.
    EXPECT_EQ(view.ComponentCount(), 18);
}

TEST(TreeHelpers, NumberedItems)
{
    TTreeView view(nullptr);
    AddNumberedItems(&view, 3);
    EXPECT_EQ(Texts(&view), (std::vector<String>{L"Item 0", L"Item 1", L"Item 2"}));
    TTreeViewItem* first = view.GetTreeItem(0);
    AddNumberedItems(first, 2);
    // Zero and negative counts add nothing, so only the two items from the previous call exist
    // under first.
    AddNumberedItems(first, 0);
    AddNumberedItems(first, -4);
    EXPECT_EQ(first->Count(), 2);
    EXPECT_EQ(first->ItemByIndex(1)->Text(), L"Item 1");
    // Items added under an item by AddNumberedItems are owned by that parent item, not by the
    // view.
    EXPECT_EQ(first->ItemByIndex(1)->Owner(), first);
    // An out-of-range index yields nullptr rather than failing.
    EXPECT_EQ(first->ItemByIndex(2), nullptr);
    // Three top-level items plus two children under the first.
    EXPECT_EQ(CountTreeItems(&view), 5);
}

// A small tree: A (A0, A1), B; A0 and B selected, A and A0 checked.
TEST(TreeHelpers, CheckHelpersReachNestedItems)
{
    using Helper = int (*)(TTreeView*);
    struct Case {
        const char* name;
        Helper helper;
        std::set<String> checked;
    };
    // Each expected set starts from checked {A, A0} with A0 and B selected; for example,
    // unchecking the selected removes A0 and leaves {A}, while inverting turns {A, A0} into {A1,
    // B}.
    const Case cases[] = {
        {"check all", CheckAllItems, {L"A", L"A0", L"A1", L"B"}},
        {"check selected", CheckSelectedItems, {L"A", L"A0", L"B"}},
        {"check unselected", CheckUnselectedItems, {L"A", L"A0", L"A1"}},
        {"uncheck all", UncheckAllItems, {}},
        {"uncheck selected", UncheckSelectedItems, {L"A"}},
        {"uncheck unselected", UncheckUnselectedItems, {L"A0"}},
        {"invert", InvertCheckedItems, {L"A1", L"B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTreeView view(nullptr);
        // Multi-select is needed so A0 and B stay selected together; in single-select mode
        // selecting B would clear A0, as SingleSelectionAndRemoval shows.
        view.SetMultiSelect(true);
        AddNumberedItems(&view, 2);
        TTreeViewItem* a = view.GetTreeItem(0);
        TTreeViewItem* b = view.GetTreeItem(1);
        a->SetText(L"A");
        b->SetText(L"B");
        AddNumberedItems(a, 2);
        a->ItemByIndex(0)->SetText(L"A0");
        a->ItemByIndex(1)->SetText(L"A1");
        a->ItemByIndex(0)->SetIsSelected(true);
        b->SetIsSelected(true);
        a->SetIsChecked(true);
        a->ItemByIndex(0)->SetIsChecked(true);

        EXPECT_EQ(c.helper(&view), 0);
        std::set<String> checked;
        ForEachTreeItem(&view, [&](TTreeViewItem* item) {
            if (item->IsChecked()) checked.insert(item->Text());
        });
        EXPECT_EQ(checked, c.checked);
    }
}

TEST(TreeHelpers, NothingSelectedOrEmptyViewChangesNothing)
{
    TTreeView view(nullptr);
    // On an empty view every helper must still return 0 and leave the view empty.
    for (auto helper : {CheckAllItems, UncheckAllItems, InvertCheckedItems, UncheckSelectedItems})
        EXPECT_EQ(helper(&view), 0);
    EXPECT_EQ(CountTreeItems(&view), 0);

    FillDemoTree(&view);
    CheckAllItems(&view);
    // FillDemoTree selects nothing, so unchecking the selected items must leave all 18 checked.
    UncheckSelectedItems(&view);
    int checked = 0;
    ForEachTreeItem(&view, [&](TTreeViewItem* item) { checked += item->IsChecked(); });
    EXPECT_EQ(checked, 18);
}

TEST(TreeHelpers, FreeTagObjectsPassesEachOnceAndClears)
{
    TTreeView view(nullptr);
    FillDemoTree(&view);
    std::vector<std::unique_ptr<TObject>> tags;
    std::set<TObject*> expected;
    // Tags only on the third level.
    ForEachTreeItem(&view, [&](TTreeViewItem* item) {
        // Only items whose parent also has a parent get a tag: the three "11", two "21" and two
        // "23" grandchildren, seven in all.
        if (item->ParentItem() && item->ParentItem()->ParentItem()) {
            tags.push_back(std::make_unique<TObject>());
            item->SetTagObject(tags.back().get());
            expected.insert(tags.back().get());
        }
    });
    ASSERT_EQ(expected.size(), 7u);

    std::vector<TObject*> passed;
    // The tags stay owned by the unique_ptr vector, so the callback only records them; each must
    // be passed once and every TagObject reset to nullptr.
    EXPECT_EQ(FreeTagObjects(&view, [&](TObject* tag) { passed.push_back(tag); }), 0);
    EXPECT_EQ(passed.size(), 7u);
    EXPECT_EQ(std::set<TObject*>(passed.begin(), passed.end()), expected);
    ForEachTreeItem(&view, [](TTreeViewItem* item) { EXPECT_EQ(item->TagObject(), nullptr); });
}

TEST(TreeView, SingleSelectionAndRemoval)
{
    TTreeView view(nullptr);
    FillDemoTree(&view);
    TTreeViewItem* root2 = view.GetTreeItem(1);
    TTreeViewItem* sub = root2->ItemByIndex(1);
    root2->SetIsSelected(true);
    sub->SetIsSelected(true);
    // Without multi-select, selecting sub deselects root2, and Selected follows the latest item.
    EXPECT_FALSE(root2->IsSelected());
    EXPECT_EQ(view.Selected(), sub);
    view.SetSelected(nullptr);
    EXPECT_EQ(view.Selected(), nullptr);

    // Removing "Sub root 2:1" and its two children leaves 15 items, and the later siblings move up
    // so "Sub root 2:2" now sits at index 1 and reports Index 1.
    delete sub;  // takes its two children along
    EXPECT_EQ(CountTreeItems(&view), 15);
    EXPECT_EQ(root2->ItemByIndex(1)->Text(), L"Sub root 2:2");
    EXPECT_EQ(root2->ItemByIndex(1)->Index(), 1);
    view.Clear();
    EXPECT_EQ(view.Count(), 0);
    // Clear also releases every owned item, so ComponentCount drops to 0.
    EXPECT_EQ(view.ComponentCount(), 0);
}

} // namespace
