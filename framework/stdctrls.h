#pragma once
// Standard controls: buttons, speed buttons, check boxes, labels, edits,
// group boxes, panels and the status bar.
#include "framework/controls.h"

class TCustomImageList;

// Base of push buttons: modal result, default/cancel flags, pictures.
class TCustomButton : public TTextControl {
public:
    explicit TCustomButton(TComponent* AOwner);
    ~TCustomButton() override;

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    // Enter clicks the default button, Escape the cancel button of a form.
    bool Default() const { return default_; }
    void SetDefault(bool value) { default_ = value; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }

    TCustomImageList* Images() const;  // own list, else the action list's
    void SetImages(TCustomImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int EffectiveImageIndex() const;   // own index, else the action's

    // Runs OnClick or the action, then hands ModalResult (if any) to the form.
    void Click() override;
    void ActionChanged() override;
    String MnemonicText() const override { return Text(); }
    void MnemonicActivate() override;

protected:
    virtual void ImagesChanged();

private:
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
    TCustomImageList* images_ = nullptr;
    int imageIndex_ = -1;
};

// A native push button (BUTTON). With a picture it is drawn by the
// framework: picture at the left, text beside it.
class TButton : public TCustomButton {
public:
    explicit TButton(TComponent* AOwner);
    bool CanFocus() const override { return true; }
    bool ClicksOnReturn() const override { return true; }
    void HandleCommand(WORD notifyCode) override;
    bool HandleDrawItem(const DRAWITEMSTRUCT& item) override;

protected:
    HWND CreateNativeWindow(HWND parent) override;
    void TextChanged() override;
    void ImagesChanged() override;
};

// A tool-bar button: picture from its child glyph(s), text at the bottom.
// It takes no focus; a click runs its action. It has no Alt mnemonic: its
// caption usually comes from an action that a menu item shares, and the
// menu bar owns Alt+letter.
class TSpeedButton : public TCustomButton {
public:
    explicit TSpeedButton(TComponent* AOwner);
    String MnemonicText() const override { return {}; }
    bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void Paint(HDC dc, const RECT& client) override;
    void TextChanged() override;
    void ImagesChanged() override { Invalidate(); }

private:
    bool pressed_ = false;
    bool hot_ = false;
};

// A check box; with word wrap its text breaks into lines.
class TCheckBox : public TTextControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    bool IsChecked() const;
    void SetIsChecked(bool checked);
    TNotifyEvent OnChange;
    bool CanFocus() const override { return true; }
    void HandleCommand(WORD notifyCode) override;
    HBRUSH HandleCtlColor(UINT msg, HDC dc) override;
    String MnemonicText() const override { return Text(); }
    void MnemonicActivate() override;
    void Click() override;

protected:
    HWND CreateNativeWindow(HWND parent) override;
    void TextChanged() override;
    void TextSettingsChanged() override;

private:
    bool checked_ = false;
};

// Static text. Defaults: word wrap on, AutoSize off, text at the left and
// centred vertically. The text is shown as it is (no & markers).
class TLabel : public TTextControl {
public:
    explicit TLabel(TComponent* AOwner);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void Paint(HDC dc, const RECT& client) override;
    void TextChanged() override;
    void TextSettingsChanged() override;
    void FitToText();
    virtual TAlphaColor TextColor() const;

private:
    bool autoSize_ = false;
};

// A single-line edit (EDIT).
class TEdit : public TTextControl {
public:
    explicit TEdit(TComponent* AOwner);
    void SetText(const String& text) override;  // Text() follows typing
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    void SelectAll();
    TNotifyEvent OnChange;
    bool CanFocus() const override { return true; }
    void HandleCommand(WORD notifyCode) override;
    HBRUSH HandleCtlColor(UINT msg, HDC dc) override;

protected:
    HWND CreateNativeWindow(HWND parent) override;

private:
    bool readOnly_ = false;
    int maxLength_ = 0;
    bool settingText_ = false;
};

// Containers: their children are positioned inside them.
class TGroupBox : public TTextControl {
public:
    explicit TGroupBox(TComponent* AOwner);
    bool IsContainer() const override { return true; }
    HBRUSH HandleCtlColor(UINT msg, HDC dc) override;
    bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void NativeWindowCreated() override;
    void Resized() override;
    void TextChanged() override;
    TRect ContentRect() const override;

private:
    HWND frame_ = nullptr;  // the native group-box frame, below the children
};

class TPanel : public TStyledControl {
public:
    explicit TPanel(TComponent* AOwner);
    bool IsContainer() const override { return true; }
};

class TStatusBar : public TStyledControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    bool ShowSizeGrip() const { return showSizeGrip_; }
    void SetShowSizeGrip(bool value);

protected:
    HWND CreateNativeWindow(HWND parent) override;
    void Resized() override;

private:
    bool showSizeGrip_ = false;
};
