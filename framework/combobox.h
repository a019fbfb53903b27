#pragma once
// TComboBox: a drop-down list to pick one of its items (COMBOBOX, no typing).
#include <vector>

#include "framework/classes.h"
#include "framework/controls.h"

class TComboBox;

// The items of a combo box, kept in step with its window.
class TComboBoxItems : public TStrings {
public:
    explicit TComboBoxItems(TComboBox& box) : box_(box) {}
    int Count() const override { return static_cast<int>(items_.size()); }
    String Get(int index) const override;
    void Put(int index, const String& text) override;
    void Insert(int index, const String& text) override;
    void Delete(int index) override;
    void Clear() override;

private:
    friend class TComboBox;
    TComboBox& box_;
    std::vector<String> items_;
};

class TComboBox : public TStyledControl {
public:
    explicit TComboBox(TComponent* AOwner);
    TComboBoxItems* Items() { return &items_; }
    const TComboBoxItems* Items() const { return &items_; }
    void Clear() { items_.Clear(); }
    // -1: nothing selected. An index outside the items selects nothing.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    TNotifyEvent OnChange;  // the selection changed
    bool CanFocus() const override { return true; }
    void HandleCommand(WORD notifyCode) override;

protected:
    HWND CreateNativeWindow(HWND parent) override;

private:
    friend class TComboBoxItems;
    void ItemsChanged();  // fills the window again
    TComboBoxItems items_;
    int itemIndex_ = -1;
};
