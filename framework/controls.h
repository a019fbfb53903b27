#pragma once
// Visual controls: geometry, alignment, margins, focus, hints, text
// settings and styles. Every control is a real Win32 child window inside the
// window of its parent (a form or a container control).
#include <windows.h>

#include "framework/component.h"

class TForm;
class TAction;
class TCustomImageList;

// A rectangle of four sides (margins, paddings).
class TBounds : public TObject {
public:
    TBounds() = default;
    TBounds(int left, int top, int right, int bottom) : left_(left), top_(top), right_(right), bottom_(bottom) {}

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Right() const { return right_; }
    int Bottom() const { return bottom_; }
    void SetLeft(int value) { Set(value, top_, right_, bottom_); }
    void SetTop(int value) { Set(left_, value, right_, bottom_); }
    void SetRight(int value) { Set(left_, top_, value, bottom_); }
    void SetBottom(int value) { Set(left_, top_, right_, value); }
    void SetBounds(int left, int top, int right, int bottom) { Set(left, top, right, bottom); }
    // Copies the four sides of source (one change notification).
    void Assign(const TBounds* source);
    bool Equals(const TBounds& other) const;
    TRect Rect() const { return TRect{left_, top_, right_, bottom_}; }

    TNotifyEvent OnChange;  // Sender is this object

private:
    void Set(int left, int top, int right, int bottom);
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// A control's position within its parent.
class TPosition : public TObject {
public:
    int X() const { return x_; }
    int Y() const { return y_; }
    void SetX(int x) { SetPoint(x, y_); }
    void SetY(int y) { SetPoint(x_, y); }
    void SetPoint(int x, int y);

    TNotifyEvent OnChange;

private:
    int x_ = 0, y_ = 0;
};

class TFont : public TObject {
public:
    const String& Family() const { return family_; }  // empty: the system's dialog font
    float Size() const { return size_; }               // pixels at 96 DPI; 12 is the default
    TFontStyles Style() const { return style_; }
    void SetFamily(const String& family);
    void SetSize(float size);
    void SetStyle(TFontStyles style);

    std::function<void(TStyledSettings changed)> OnChanged;

private:
    String family_;
    float size_ = 12.0f;
    TFontStyles style_ = 0;
};

class TTextSettings : public TObject {
public:
    TTextSettings();
    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }
    TAlphaColor FontColor() const { return fontColor_; }
    TTextAlign HorzAlign() const { return horzAlign_; }
    TTextAlign VertAlign() const { return vertAlign_; }
    bool WordWrap() const { return wordWrap_; }
    void SetFontColor(TAlphaColor color);
    void SetHorzAlign(TTextAlign align);
    void SetVertAlign(TTextAlign align);
    void SetWordWrap(bool wrap);
    // Defaults of a control class, set without counting as a change.
    void InitDefaults(TTextAlign horz, TTextAlign vert, bool wordWrap);

    // Told which aspect changed (the control then stops taking it from its style).
    std::function<void(TStyledSettings changed)> OnChanged;

private:
    void Changed(TStyledSettings what);
    TFont font_;
    TAlphaColor fontColor_ = TAlphaColors::Black;
    TTextAlign horzAlign_ = TTextAlign::Leading;
    TTextAlign vertAlign_ = TTextAlign::Center;
    bool wordWrap_ = false;
};

class TControl : public TUiObject {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // Geometry (pixels, relative to the parent's client area).
    TPosition* Position() { return &position_; }
    const TPosition* Position() const { return &position_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    void SetSize(int width, int height);
    void SetBounds(int x, int y, int width, int height);
    TAlignLayout Align() const { return align_; }
    void SetAlign(TAlignLayout align);
    TBounds* Margins() { return &margins_; }
    TBounds* Padding() { return &padding_; }
    // Position and size on screen after alignment (what the window shows).
    TRect BoundsRect() const { return TRect{position_.X(), position_.Y(), position_.X() + width_, position_.Y() + height_}; }

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool IsVisibleOnScreen() const;  // this and every parent visible

    const String& Hint() const { return hint_; }
    void SetHint(const String& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool value);
    bool EffectiveShowHint() const;

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }

    // Tab order among the parent's focusable children (0-based; -1 for a
    // control that takes no focus and holds none, such as a label).
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value) { tabStop_ = value; }
    virtual bool CanFocus() const { return false; }  // the kind of control can take the focus
    bool CanFocusNow() const;                         // ...and is visible, enabled, tab stop
    void SetFocus();
    bool IsFocused() const;

    // The action linked to this control (text, picture, enabled, execute).
    TAction* Action() const { return action_; }
    void SetAction(TAction* action);
    virtual void ActionChanged();

    TNotifyEvent OnClick;
    virtual void Click();  // runs the action (or OnClick) as a user's click does

    TForm* ParentForm() const;
    TControl* ParentControl() const;

    // The control's Win32 window (nullptr before it has a parent window).
    HWND WindowHandle() const { return hwnd_; }
    // Containers hold child controls in their window.
    virtual bool IsContainer() const { return false; }
    HWND ContainerHandle() const { return IsContainer() ? hwnd_ : nullptr; }
    bool EnabledInTree() const;  // this and every parent control enabled

    // Lays out the aligned children again (called by the framework).
    void Realign();

    // ---- framework internals: window realisation and message routing ----
    void RealizeTree();       // creates the window (and the children's) if possible
    void UnrealizeTree();     // destroys them
    virtual bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    virtual void HandleCommand(WORD notifyCode);
    virtual bool HandleNotify(NMHDR* header, LRESULT& result);
    virtual bool HandleDrawItem(const DRAWITEMSTRUCT& item);
    virtual HBRUSH HandleCtlColor(UINT msg, HDC dc);
    virtual bool WantsReturnKey() const { return false; }
    virtual bool ClicksOnReturn() const { return false; }   // buttons
    virtual String MnemonicText() const { return {}; }     // text with & markers
    virtual void MnemonicActivate() { SetFocus(); }
    void UpdateHintTool();

protected:
    virtual HWND CreateNativeWindow(HWND parent);  // default: a painted window
    virtual void NativeWindowCreated() {}
    virtual void Paint(HDC dc, const RECT& client);
    virtual void Resized() {}
    virtual TRect ContentRect() const;             // where aligned children go
    virtual bool UsesParentPaint() const { return false; }  // drawn by the parent, no window
    void Invalidate();
    void RequestParentRealign();
    void RecreateWindow();
    HFONT ControlFont() const;                     // dialog font or the text settings' font
    static DWORD BaseChildStyle();
    HWND CreateChildWindow(HWND parent, const wchar_t* className, const String& text, DWORD style, DWORD exStyle = 0);

    void DoAddObject(TUiObject* child) override;
    void DoRemoveObject(TUiObject* child) override;
    void ParentChanged() override;

    // Font used for painting: set by text controls.
    virtual const TTextSettings* FontSettings() const { return nullptr; }
    virtual TStyledSettings StyledSettingsForFont() const { return TStyledSetting::All; }
    void FontChanged();

private:
    friend class TForm;
    friend void RenumberTabOrders(TUiObject* parent, TControl* moved, int newOrder);
    void ApplyBounds();
    void PositionChanged();
    void ApplyEnabledTree();
    HWND ParentWindow() const;
    void DestroyNativeWindow();

    TPosition position_;
    int width_ = 0, height_ = 0;
    TAlignLayout align_ = TAlignLayout::None;
    TBounds margins_;
    TBounds padding_;
    bool enabled_ = true;
    bool visible_ = true;
    String hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = TCursor::Default;
    bool tabStop_ = true;
    TAction* action_ = nullptr;
    int tabOrder_ = -1;
    HWND hwnd_ = nullptr;
    mutable HFONT font_ = nullptr;
    bool realigning_ = false;
    bool settingBounds_ = false;
};

// A control drawn by a named style. There are no style books behind the
// names in this framework: FindStyleResource finds nothing unless a
// subclass supplies it, and ApplyStyle is the hook that runs when the
// style is (re)applied.
class TStyledControl : public TControl {
public:
    explicit TStyledControl(TComponent* AOwner) : TControl(AOwner) {}
    const String& StyleLookup() const { return styleLookup_; }
    void SetStyleLookup(const String& name);
    virtual TUiObject* FindStyleResource(const String& name);
    virtual void ApplyStyle();
    void NeedStyleLookup();  // applies the style again

private:
    String styleLookup_;
};

// A styled control with a text and text settings.
class TTextControl : public TStyledControl {
public:
    explicit TTextControl(TComponent* AOwner);
    const String& Text() const;
    virtual void SetText(const String& text);
    TTextSettings* TextSettings() { return &textSettings_; }
    const TTextSettings* TextSettings() const { return &textSettings_; }
    TStyledSettings StyledSettings() const { return styledSettings_; }
    void SetStyledSettings(TStyledSettings settings);

protected:
    virtual void TextChanged();
    virtual void TextSettingsChanged();
    const TTextSettings* FontSettings() const override { return &textSettings_; }
    TStyledSettings StyledSettingsForFont() const override { return styledSettings_; }
    mutable String text_;

private:
    TTextSettings textSettings_;
    TStyledSettings styledSettings_ = TStyledSetting::All;
};
