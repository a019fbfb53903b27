#pragma once
// TRadioButton: one choice of a group. The radio buttons of one parent
// with the same GroupName (empty included) form a group: choosing one
// clears the others.
#include "framework/controls.h"

class TRadioButton : public TTextControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    bool IsChecked() const { return checked_; }
    void SetIsChecked(bool checked);
    const String& GroupName() const { return groupName_; }
    void SetGroupName(const String& name) { groupName_ = name; }
    // Runs whenever the state really changes, also when the group clears it.
    TNotifyEvent OnChange;
    bool CanFocus() const override { return true; }
    void HandleCommand(WORD notifyCode) override;
    HBRUSH HandleCtlColor(UINT msg, HDC dc) override;
    String MnemonicText() const override { return Text(); }
    void MnemonicActivate() override;
    void Click() override;

protected:
    HWND CreateNativeWindow(HWND parent) override;

private:
    void ClearOthers();
    bool checked_ = false;
    String groupName_;
};
