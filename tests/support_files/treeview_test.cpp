// The tree view as a real SysTreeView32 on a form.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/forms.h"
#include "framework/treeview.h"
#include "support/treehelpers.h"

namespace {

// The native items in display order (depth first), with their text and
// check-box state image.
struct NativeItem {
    String text;
    UINT stateImage;
};

void CollectNative(HWND tree, HTREEITEM item, std::vector<NativeItem>& out)
{
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
        wchar_t text[64] = {};
        TVITEMW native{};
        native.mask = TVIF_TEXT | TVIF_STATE;
        native.hItem = item;
        native.stateMask = TVIS_STATEIMAGEMASK;
        native.pszText = text;
        native.cchTextMax = 64;
        TreeView_GetItem(tree, &native);
        out.push_back({text, (native.state & TVIS_STATEIMAGEMASK) >> 12});
        CollectNative(tree, TreeView_GetChild(tree, item), out);
    }
}

std::vector<NativeItem> NativeItems(HWND tree)
{
    std::vector<NativeItem> items;
    CollectNative(tree, TreeView_GetRoot(tree), items);
    return items;
}

TTreeViewItem* Find(TTreeView* view, const String& text)
{
    TTreeViewItem* found = nullptr;
    ForEachTreeItem(view, [&](TTreeViewItem* item) {
        if (item->Text() == text) found = item;
    });
    return found;
}

void Key(HWND tree, WORD key)
{
    SendMessageW(tree, WM_KEYDOWN, key, 1);
    SendMessageW(tree, WM_KEYUP, key, 0xC0000001);
}

TEST(TreeViewWindow, ItemsAndStatesShowInTheNativeControl)
{
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    auto* view = new TTreeView(form.get());
    view->SetParent(form.get());
    view->SetSize(300, 400);
    view->SetShowCheckboxes(true);
    FillDemoTree(view);

    HWND tree = view->WindowHandle();
    ASSERT_NE(tree, nullptr);
    wchar_t className[64];
    GetClassNameW(tree, className, 64);
    EXPECT_STREQ(className, WC_TREEVIEWW);
    std::vector<NativeItem> items = NativeItems(tree);
    ASSERT_EQ(items.size(), 18u);
    EXPECT_EQ(items[0].text, L"Root 1");
    EXPECT_EQ(items[4].text, L"Sub root 11:0");
    EXPECT_EQ(items[17].text, L"Sub root 2:4");
    HTREEITEM root1 = TreeView_GetRoot(tree);
    EXPECT_TRUE(TreeView_GetItemState(tree, root1, TVIS_EXPANDED) & TVIS_EXPANDED);

    CheckAllItems(view);
    for (const auto& item : NativeItems(tree)) EXPECT_EQ(item.stateImage, 2u) << testing::PrintToString(item.text);

    // The user moves the selection and clears a box with the keyboard.
    int changes = 0;
    view->OnChange = [&](TObject*) { ++changes; };
    Find(view, L"Root 1")->SetIsSelected(true);
    SetFocus(tree);
    Key(tree, VK_DOWN);
    TTreeViewItem* first = Find(view, L"Sub root 1:0");
    EXPECT_TRUE(first->IsSelected());
    EXPECT_FALSE(Find(view, L"Root 1")->IsSelected());
    EXPECT_EQ(view->Selected(), first);
    EXPECT_GE(changes, 1);
    Key(tree, VK_SPACE);
    EXPECT_FALSE(first->IsChecked());
    EXPECT_TRUE(Find(view, L"Sub root 1:1")->IsChecked());

    // A new window keeps what the user did.
    view->SetShowCheckboxes(false);
    tree = view->WindowHandle();
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(GetWindowLongPtrW(tree, GWL_STYLE) & TVS_CHECKBOXES);
    EXPECT_EQ(NativeItems(tree).size(), 18u);
    EXPECT_FALSE(first->IsChecked());
    EXPECT_TRUE(Find(view, L"Sub root 2:4")->IsChecked());
    EXPECT_TRUE(first->IsSelected());

    // Removing and renaming reach the native control.
    delete Find(view, L"Sub root 2:1");
    Find(view, L"Root 2")->SetText(L"Second");
    items = NativeItems(tree);
    ASSERT_EQ(items.size(), 15u);
    EXPECT_EQ(items[8].text, L"Second");
    EXPECT_EQ(items[10].text, L"Sub root 2:2");
}

TEST(TreeViewWindow, ItemsBuiltBeforeTheViewIsPlacedAppearWhenItIs)
{
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    auto* view = new TTreeView(form.get());
    view->SetShowCheckboxes(true);
    FillDemoTree(view);
    Find(view, L"Sub root 23:1")->SetIsChecked(true);
    view->SetParent(form.get());

    HWND tree = view->WindowHandle();
    ASSERT_NE(tree, nullptr);
    std::vector<NativeItem> items = NativeItems(tree);
    ASSERT_EQ(items.size(), 18u);
    EXPECT_EQ(items[16].text, L"Sub root 23:1");
    EXPECT_EQ(items[16].stateImage, 2u);
    EXPECT_EQ(items[15].stateImage, 1u);

    view->Clear();
    EXPECT_EQ(TreeView_GetCount(tree), 0u);
    AddNumberedItems(view, 2);
    EXPECT_EQ(NativeItems(tree).size(), 2u);
}

} // namespace
