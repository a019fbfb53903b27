#include "framework/combobox.h"

#include <commctrl.h>

namespace {
// How many items the open list shows before it scrolls.
constexpr int kVisibleItems = 8;
}  // namespace

String TComboBoxItems::Get(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<size_t>(index)];
}

void TComboBoxItems::Put(int index, const String& text) {
    CheckIndex(index, Count());
    items_[static_cast<size_t>(index)] = text;
    box_.ItemsChanged();
}

void TComboBoxItems::Insert(int index, const String& text) {
    CheckIndex(index, Count() + 1);
    items_.insert(items_.begin() + index, text);
    if (box_.itemIndex_ >= index) ++box_.itemIndex_;
    box_.ItemsChanged();
}

void TComboBoxItems::Delete(int index) {
    CheckIndex(index, Count());
    items_.erase(items_.begin() + index);
    if (box_.itemIndex_ == index) box_.itemIndex_ = -1;
    else if (box_.itemIndex_ > index) --box_.itemIndex_;
    box_.ItemsChanged();
}

void TComboBoxItems::Clear() {
    items_.clear();
    box_.itemIndex_ = -1;
    box_.ItemsChanged();
}

TComboBox::TComboBox(TComponent* AOwner) : TStyledControl(AOwner), items_(*this) { SetSize(100, 22); }

HWND TComboBox::CreateNativeWindow(HWND parent) {
    HWND hwnd = CreateChildWindow(parent, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    SendMessageW(hwnd, CB_SETMINVISIBLE, kVisibleItems, 0);
    for (const String& item : items_.items_) SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    return hwnd;
}

void TComboBox::ItemsChanged() {
    HWND hwnd = WindowHandle();
    if (!hwnd) return;
    SendMessageW(hwnd, CB_RESETCONTENT, 0, 0);
    for (const String& item : items_.items_) SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TComboBox::SetItemIndex(int index) {
    if (index < -1 || index >= items_.Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    if (WindowHandle()) SendMessageW(WindowHandle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (OnChange) OnChange(this);
}

void TComboBox::HandleCommand(WORD notifyCode) {
    if (notifyCode != CBN_SELCHANGE) return;
    int now = static_cast<int>(SendMessageW(WindowHandle(), CB_GETCURSEL, 0, 0));
    if (now == itemIndex_) return;
    itemIndex_ = now;
    if (OnChange) OnChange(this);
}
