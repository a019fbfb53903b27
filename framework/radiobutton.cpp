#include "framework/radiobutton.h"

#include "framework/win32ui.h"

TRadioButton::TRadioButton(TComponent* AOwner) : TTextControl(AOwner) { SetSize(120, 19); }

HWND TRadioButton::CreateNativeWindow(HWND parent) {
    // Not an automatic radio button: the group is ours to keep, by name.
    HWND hwnd = CreateChildWindow(parent, L"BUTTON", Text(), WS_TABSTOP | BS_RADIOBUTTON);
    // Windows clicks a radio button that the keyboard focuses (Wine does
    // not): the focus alone must never choose an option, as when a shared
    // access key moves it here.
    SendMessageW(hwnd, BM_SETDONTCLICK, TRUE, 0);
    SendMessageW(hwnd, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
    return hwnd;
}

void TRadioButton::SetIsChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    if (WindowHandle()) SendMessageW(WindowHandle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (checked) ClearOthers();
    if (OnChange) OnChange(this);
}

void TRadioButton::ClearOthers() {
    if (!Parent()) return;
    for (TUiObject* sibling : Parent()->ChildList()) {
        auto* other = dynamic_cast<TRadioButton*>(sibling);
        if (other && other != this && other->groupName_ == groupName_) other->SetIsChecked(false);
    }
}

void TRadioButton::Click() {
    SetIsChecked(true);
    TTextControl::Click();
}

void TRadioButton::HandleCommand(WORD notifyCode) {
    if (notifyCode != BN_CLICKED) return;
    SetIsChecked(true);
    TTextControl::Click();
}

HBRUSH TRadioButton::HandleCtlColor(UINT /*msg*/, HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    return win32ui::FaceBrush();
}

void TRadioButton::MnemonicActivate() {
    if (CanFocusNow()) SetFocus();
    Click();
}
