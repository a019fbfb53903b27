#pragma once
// TTreeView: a tree of items (SysTreeView32 once the view is on a form).
// The items are plain objects in the view's parent/child tree; their state
// lives in them and is mirrored into the native control while it exists.
#include <windows.h>
#include <commctrl.h>

#include "framework/controls.h"

class TTreeView;

class TTreeViewItem : public TUiObject {
public:
    explicit TTreeViewItem(TComponent* AOwner);
    ~TTreeViewItem() override;

    const String& Text() const { return text_; }
    void SetText(const String& text);
    bool IsChecked() const;
    void SetIsChecked(bool checked);
    bool IsSelected() const;
    void SetIsSelected(bool selected);
    bool IsExpanded() const { return expanded_; }
    void SetIsExpanded(bool expanded);
    void Expand() { SetIsExpanded(true); }
    void Collapse() { SetIsExpanded(false); }
    // An object the program hangs on the item; not owned by it.
    TObject* TagObject() const { return tagObject_; }
    void SetTagObject(TObject* object) { tagObject_ = object; }

    // Child items, in order.
    int Count() const;
    TTreeViewItem* ItemByIndex(int index) const;  // nullptr outside 0..Count()-1
    int Index() const;                            // among the parent's items
    TTreeViewItem* ParentItem() const;            // nullptr at the top level
    TTreeView* TreeView() const;                  // nullptr while not in a view

protected:
    void DoAddObject(TUiObject* child) override;
    void DoRemoveObject(TUiObject* child) override;

private:
    friend class TTreeView;
    // ---- the native item, while the view's window exists ----
    bool NativeState(UINT mask) const;  // TVIS_ bit of the native item
    void SaveNativeState();             // native state into the fields (subtree)
    void ForgetNative();                // the native items are gone (subtree)

    String text_;
    bool checked_ = false;
    bool selected_ = false;
    bool expanded_ = false;
    TObject* tagObject_ = nullptr;
    HTREEITEM native_ = nullptr;
};

class TTreeView : public TStyledControl {
public:
    explicit TTreeView(TComponent* AOwner);
    ~TTreeView() override;

    // Top-level items.
    int Count() const;
    TTreeViewItem* ItemByIndex(int index) const;  // nullptr outside 0..Count()-1
    TTreeViewItem* GetTreeItem(int index) const { return ItemByIndex(index); }
    // Items at every depth.
    int GlobalCount() const;

    // The selected item (the last one selected in a multi-selection).
    TTreeViewItem* Selected() const;
    void SetSelected(TTreeViewItem* item);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    bool ShowCheckboxes() const { return showCheckboxes_; }
    void SetShowCheckboxes(bool value);

    void ExpandAll();
    void CollapseAll();
    void Clear();  // deletes every item

    TNotifyEvent OnChange;  // the selection changed

    bool CanFocus() const override { return true; }
    bool HandleNotify(NMHDR* header, LRESULT& result) override;

protected:
    HWND CreateNativeWindow(HWND parent) override;
    void NativeWindowCreated() override;
    void DoAddObject(TUiObject* child) override;
    void DoRemoveObject(TUiObject* child) override;

private:
    friend class TTreeViewItem;
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
    HWND TreeHandle() const;  // the native control, when items can go into it
    void InsertNative(TTreeViewItem* item, HTREEITEM parent);
    void RemoveNative(TTreeViewItem* item);
    void ItemSelected(TTreeViewItem* item, bool selected);
    void ApplyCheckboxStyle();
    void WindowGoing();  // the native control is about to be destroyed

    bool multiSelect_ = false;
    bool showCheckboxes_ = false;
    bool subclassed_ = false;
    bool changingNative_ = false;  // our own native calls: no OnChange
};
