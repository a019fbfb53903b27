#include "framework/treeview.h"

#include <functional>

#include "framework/win32ui.h"

namespace {

// Calls fn for every item below parent, depth first, parents before children.
void WalkItems(const TUiObject* parent, const std::function<void(TTreeViewItem*)>& fn)
{
    for (TUiObject* child : parent->ChildList()) {
        if (auto* item = dynamic_cast<TTreeViewItem*>(child)) {
            fn(item);
            WalkItems(item, fn);
        }
    }
}

int CountItems(const TUiObject* parent)
{
    int count = 0;
    for (TUiObject* child : parent->ChildList())
        if (dynamic_cast<TTreeViewItem*>(child)) ++count;
    return count;
}

TTreeViewItem* ItemAt(const TUiObject* parent, int index)
{
    if (index < 0) return nullptr;
    for (TUiObject* child : parent->ChildList()) {
        if (auto* item = dynamic_cast<TTreeViewItem*>(child)) {
            if (index == 0) return item;
            --index;
        }
    }
    return nullptr;
}

constexpr UINT kCheckedImage = 2;  // state image 1 is the empty box, 2 the ticked one

} // namespace

// ---- TTreeViewItem ----------------------------------------------------------

TTreeViewItem::TTreeViewItem(TComponent* AOwner) : TUiObject(AOwner) {}

TTreeViewItem::~TTreeViewItem()
{
    // Leave the native control and the tree while this is still an item.
    if (TTreeView* view = TreeView(); view && native_) view->RemoveNative(this);
    DeleteChildren();
    SetParent(nullptr);
}

TTreeView* TTreeViewItem::TreeView() const
{
    for (TUiObject* p = Parent(); p; p = p->Parent()) {
        if (auto* view = dynamic_cast<TTreeView*>(p)) return view;
        if (!dynamic_cast<TTreeViewItem*>(p)) return nullptr;
    }
    return nullptr;
}

TTreeViewItem* TTreeViewItem::ParentItem() const
{
    return dynamic_cast<TTreeViewItem*>(Parent());
}

int TTreeViewItem::Count() const
{
    return CountItems(this);
}

TTreeViewItem* TTreeViewItem::ItemByIndex(int index) const
{
    return ItemAt(this, index);
}

int TTreeViewItem::Index() const
{
    if (!Parent()) return -1;
    int index = 0;
    for (TUiObject* child : Parent()->ChildList()) {
        if (child == this) return index;
        if (dynamic_cast<TTreeViewItem*>(child)) ++index;
    }
    return -1;
}

bool TTreeViewItem::NativeState(UINT mask) const
{
    TTreeView* view = TreeView();
    HWND tree = view ? view->TreeHandle() : nullptr;
    return tree && native_ && (TreeView_GetItemState(tree, native_, mask) & mask);
}

void TTreeViewItem::SetText(const String& text)
{
    text_ = text;
    TTreeView* view = TreeView();
    if (HWND tree = view ? view->TreeHandle() : nullptr; tree && native_) {
        TVITEMW native{};
        native.mask = TVIF_TEXT;
        native.hItem = native_;
        native.pszText = const_cast<wchar_t*>(text_.c_str());
        TreeView_SetItem(tree, &native);
    }
}

bool TTreeViewItem::IsChecked() const
{
    // The user may have ticked the box in the native control.
    TTreeView* view = TreeView();
    HWND tree = view ? view->TreeHandle() : nullptr;
    if (tree && native_ && view->ShowCheckboxes())
        return (TreeView_GetItemState(tree, native_, TVIS_STATEIMAGEMASK) >> 12) == kCheckedImage;
    return checked_;
}

void TTreeViewItem::SetIsChecked(bool checked)
{
    checked_ = checked;
    TTreeView* view = TreeView();
    HWND tree = view ? view->TreeHandle() : nullptr;
    if (tree && native_ && view->ShowCheckboxes()) TreeView_SetCheckState(tree, native_, checked);
}

bool TTreeViewItem::IsSelected() const
{
    TTreeView* view = TreeView();
    if (view && view->TreeHandle() && native_) return NativeState(TVIS_SELECTED);
    return selected_;
}

void TTreeViewItem::SetIsSelected(bool selected)
{
    selected_ = selected;
    if (TTreeView* view = TreeView()) view->ItemSelected(this, selected);
}

void TTreeViewItem::SetIsExpanded(bool expanded)
{
    expanded_ = expanded;
    TTreeView* view = TreeView();
    if (HWND tree = view ? view->TreeHandle() : nullptr; tree && native_) {
        view->changingNative_ = true;
        TreeView_Expand(tree, native_, expanded ? TVE_EXPAND : TVE_COLLAPSE);
        view->changingNative_ = false;
    }
}

void TTreeViewItem::DoAddObject(TUiObject* child)
{
    auto* item = dynamic_cast<TTreeViewItem*>(child);
    TTreeView* view = TreeView();
    if (!item || !view || !view->TreeHandle() || !native_) return;
    view->InsertNative(item, native_);
    // A leaf cannot be expanded natively: catch up now that it has a child.
    if (expanded_) SetIsExpanded(true);
}

void TTreeViewItem::DoRemoveObject(TUiObject* child)
{
    auto* item = dynamic_cast<TTreeViewItem*>(child);
    if (!item || !item->native_) return;
    if (TTreeView* view = TreeView()) view->RemoveNative(item);
}

void TTreeViewItem::SaveNativeState()
{
    if (native_) {
        checked_ = IsChecked();
        selected_ = IsSelected();
    }
    for (TUiObject* child : ChildList())
        if (auto* item = dynamic_cast<TTreeViewItem*>(child)) item->SaveNativeState();
}

void TTreeViewItem::ForgetNative()
{
    native_ = nullptr;
    for (TUiObject* child : ChildList())
        if (auto* item = dynamic_cast<TTreeViewItem*>(child)) item->ForgetNative();
}

// ---- TTreeView --------------------------------------------------------------

TTreeView::TTreeView(TComponent* AOwner) : TStyledControl(AOwner)
{
    SetSize(120, 100);
}

TTreeView::~TTreeView()
{
    WindowGoing();
    DeleteChildren();
}

int TTreeView::Count() const
{
    return CountItems(this);
}

TTreeViewItem* TTreeView::ItemByIndex(int index) const
{
    return ItemAt(this, index);
}

int TTreeView::GlobalCount() const
{
    int count = 0;
    WalkItems(this, [&](TTreeViewItem*) { ++count; });
    return count;
}

TTreeViewItem* TTreeView::Selected() const
{
    TTreeViewItem* selected = nullptr;
    WalkItems(this, [&](TTreeViewItem* item) {
        if (!selected && item->IsSelected()) selected = item;
    });
    return selected;
}

void TTreeView::SetSelected(TTreeViewItem* item)
{
    if (item) {
        item->SetIsSelected(true);
        return;
    }
    WalkItems(this, [](TTreeViewItem* each) {
        if (each->IsSelected()) each->SetIsSelected(false);
    });
}

void TTreeView::SetMultiSelect(bool value)
{
    multiSelect_ = value;
}

void TTreeView::SetShowCheckboxes(bool value)
{
    if (value == showCheckboxes_) return;
    // The native style cannot be taken back: keep the items' state as it is
    // now and build the window anew.
    WindowGoing();
    showCheckboxes_ = value;
    RecreateWindow();
}

void TTreeView::ExpandAll()
{
    WalkItems(this, [](TTreeViewItem* item) {
        if (item->Count() > 0) item->Expand();
    });
}

void TTreeView::CollapseAll()
{
    WalkItems(this, [](TTreeViewItem* item) { item->Collapse(); });
}

void TTreeView::Clear()
{
    if (HWND tree = TreeHandle()) {
        changingNative_ = true;
        TreeView_DeleteAllItems(tree);
        changingNative_ = false;
        for (TUiObject* child : ChildList())
            if (auto* item = dynamic_cast<TTreeViewItem*>(child)) item->ForgetNative();
    }
    DeleteChildren();
}

HWND TTreeView::TreeHandle() const
{
    return subclassed_ ? WindowHandle() : nullptr;
}

HWND TTreeView::CreateNativeWindow(HWND parent)
{
    win32ui::EnsureCommonControls();
    return CreateChildWindow(parent, WC_TREEVIEWW, L"",
                             WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                             WS_EX_CLIENTEDGE);
}

void TTreeView::NativeWindowCreated()
{
    HWND tree = WindowHandle();
    // Told when the window goes, so the items can keep what the user did.
    subclassed_ = SetWindowSubclass(tree, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
    if (!subclassed_) return;
    ApplyCheckboxStyle();
    for (TUiObject* child : ChildList())
        if (auto* item = dynamic_cast<TTreeViewItem*>(child)) InsertNative(item, nullptr);
}

void TTreeView::ApplyCheckboxStyle()
{
    // Check boxes must be switched on after the control exists.
    if (!showCheckboxes_) return;
    HWND tree = WindowHandle();
    SetWindowLongPtrW(tree, GWL_STYLE, GetWindowLongPtrW(tree, GWL_STYLE) | TVS_CHECKBOXES);
}

void TTreeView::InsertNative(TTreeViewItem* item, HTREEITEM parent)
{
    HWND tree = TreeHandle();
    changingNative_ = true;
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(item->text_.c_str());
    insert.item.lParam = reinterpret_cast<LPARAM>(item);
    item->native_ = TreeView_InsertItem(tree, &insert);
    changingNative_ = false;
    if (!item->native_) return;
    if (showCheckboxes_) TreeView_SetCheckState(tree, item->native_, item->checked_);
    for (TUiObject* child : item->ChildList())
        if (auto* sub = dynamic_cast<TTreeViewItem*>(child)) InsertNative(sub, item->native_);
    if (item->selected_) ItemSelected(item, true);
    if (item->expanded_) item->SetIsExpanded(true);
}

void TTreeView::RemoveNative(TTreeViewItem* item)
{
    item->SaveNativeState();
    if (HWND tree = TreeHandle()) {
        changingNative_ = true;
        TreeView_DeleteItem(tree, item->native_);
        changingNative_ = false;
    }
    item->ForgetNative();
}

void TTreeView::ItemSelected(TTreeViewItem* item, bool selected)
{
    if (selected && !multiSelect_) {
        WalkItems(this, [item](TTreeViewItem* other) {
            if (other != item) other->selected_ = false;
        });
    }
    HWND tree = TreeHandle();
    if (!tree || !item->native_) return;
    changingNative_ = true;
    if (selected && !multiSelect_) {
        TreeView_SelectItem(tree, item->native_);
    } else if (!selected && TreeView_GetSelection(tree) == item->native_) {
        TreeView_SelectItem(tree, nullptr);
    } else {
        // More than one selected item: only the state bit marks the others.
        TreeView_SetItemState(tree, item->native_, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
    }
    changingNative_ = false;
}

void TTreeView::WindowGoing()
{
    if (!subclassed_) return;
    for (TUiObject* child : ChildList())
        if (auto* item = dynamic_cast<TTreeViewItem*>(child)) item->SaveNativeState();
    RemoveWindowSubclass(WindowHandle(), SubclassProc, 1);
    subclassed_ = false;
    for (TUiObject* child : ChildList())
        if (auto* item = dynamic_cast<TTreeViewItem*>(child)) item->ForgetNative();
}

LRESULT CALLBACK TTreeView::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                         DWORD_PTR data)
{
    if (msg == WM_DESTROY) reinterpret_cast<TTreeView*>(data)->WindowGoing();
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

void TTreeView::DoAddObject(TUiObject* child)
{
    TStyledControl::DoAddObject(child);
    auto* item = dynamic_cast<TTreeViewItem*>(child);
    if (item && TreeHandle()) InsertNative(item, nullptr);
}

void TTreeView::DoRemoveObject(TUiObject* child)
{
    auto* item = dynamic_cast<TTreeViewItem*>(child);
    if (item && item->native_) RemoveNative(item);
    TStyledControl::DoRemoveObject(child);
}

bool TTreeView::HandleNotify(NMHDR* header, LRESULT& /*result*/)
{
    if (header->hwndFrom != WindowHandle()) return false;
    auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
    switch (header->code) {
    case TVN_SELCHANGEDW: {
        if (changingNative_) return false;
        if (auto* old = reinterpret_cast<TTreeViewItem*>(change->itemOld.lParam)) old->selected_ = false;
        if (auto* now = reinterpret_cast<TTreeViewItem*>(change->itemNew.lParam)) now->selected_ = true;
        if (OnChange) OnChange(this);
        return false;
    }
    case TVN_ITEMEXPANDEDW:
        if (auto* item = reinterpret_cast<TTreeViewItem*>(change->itemNew.lParam))
            item->expanded_ = (change->itemNew.state & TVIS_EXPANDED) != 0;
        return false;
    default:
        return false;
    }
}
