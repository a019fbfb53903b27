#include "framework/controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "framework/actions.h"
#include "framework/alignment.h"
#include "framework/forms.h"
#include "framework/win32ui.h"

// ---- TBounds, TPosition, TFont, TTextSettings ----------------------------

void TBounds::Assign(const TBounds* source) {
    if (!source) return;
    Set(source->left_, source->top_, source->right_, source->bottom_);
}

bool TBounds::Equals(const TBounds& other) const {
    return left_ == other.left_ && top_ == other.top_ && right_ == other.right_ && bottom_ == other.bottom_;
}

void TBounds::Set(int left, int top, int right, int bottom) {
    if (left == left_ && top == top_ && right == right_ && bottom == bottom_) return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    if (OnChange) OnChange(this);
}

void TPosition::SetPoint(int x, int y) {
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    if (OnChange) OnChange(this);
}

void TFont::SetFamily(const String& family) {
    family_ = family;
    if (OnChanged) OnChanged(TStyledSetting::Family);
}

void TFont::SetSize(float size) {
    size_ = size;
    if (OnChanged) OnChanged(TStyledSetting::Size);
}

void TFont::SetStyle(TFontStyles style) {
    style_ = style;
    if (OnChanged) OnChanged(TStyledSetting::Style);
}

TTextSettings::TTextSettings() {
    font_.OnChanged = [this](TStyledSettings what) { Changed(what); };
}

void TTextSettings::SetFontColor(TAlphaColor color) {
    fontColor_ = color;
    Changed(TStyledSetting::FontColor);
}

void TTextSettings::SetHorzAlign(TTextAlign align) {
    horzAlign_ = align;
    Changed(TStyledSetting::Other);
}

void TTextSettings::SetVertAlign(TTextAlign align) {
    vertAlign_ = align;
    Changed(TStyledSetting::Other);
}

void TTextSettings::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    Changed(TStyledSetting::Other);
}

void TTextSettings::InitDefaults(TTextAlign horz, TTextAlign vert, bool wordWrap) {
    horzAlign_ = horz;
    vertAlign_ = vert;
    wordWrap_ = wordWrap;
}

void TTextSettings::Changed(TStyledSettings what) {
    if (OnChanged) OnChanged(what);
}

// ---- TControl ---------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TUiObject(AOwner) {
    position_.OnChange = [this](TObject*) { PositionChanged(); };
    margins_.OnChange = [this](TObject*) { RequestParentRealign(); };
    padding_.OnChange = [this](TObject*) { Realign(); };
}

TControl::~TControl() {
    SetComponentState(ComponentState() | csDestroying);
    SetAction(nullptr);
    DeleteChildren();
    if (TForm* form = ParentForm()) form->ControlRemoved(this);
    if (Parent()) Parent()->RemoveObject(this);
    DestroyNativeWindow();
    if (font_) DeleteObject(font_);
}

void TControl::SetSize(int width, int height) { SetBounds(position_.X(), position_.Y(), width, height); }

void TControl::SetBounds(int x, int y, int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    const bool sized = width != width_ || height != height_;
    const bool moved = x != position_.X() || y != position_.Y();
    if (!sized && !moved) return;
    settingBounds_ = true;
    position_.SetPoint(x, y);
    settingBounds_ = false;
    width_ = width;
    height_ = height;
    ApplyBounds();
    if (sized) {
        Resized();
        Realign();
    }
    if (align_ != TAlignLayout::None) RequestParentRealign();
}

void TControl::PositionChanged() {
    if (settingBounds_) return;
    ApplyBounds();
    if (align_ != TAlignLayout::None) RequestParentRealign();
}

void TControl::ApplyBounds() {
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, position_.X(), position_.Y(), width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
    else if (UsesParentPaint())
        if (TControl* p = ParentControl()) p->Invalidate();
}

void TControl::SetAlign(TAlignLayout align) {
    if (align == align_) return;
    align_ = align;
    RequestParentRealign();
}

void TControl::RequestParentRealign() {
    if (ComponentState() & csDestroying) return;
    if (auto* p = dynamic_cast<TControl*>(Parent())) {
        if (!p->realigning_) p->Realign();
    } else if (auto* f = dynamic_cast<TForm*>(Parent())) {
        f->Realign();
    }
}

TRect TControl::ContentRect() const { return TRect{0, 0, width_, height_}; }

void TControl::Realign() {
    if (realigning_ || (ComponentState() & csDestroying)) return;
    realigning_ = true;
    AlignChildren(ChildList(), ContentRect(), padding_);
    realigning_ = false;
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    ApplyEnabledTree();
}

bool TControl::EnabledInTree() const {
    for (const TControl* c = this; c; c = c->ParentControl())
        if (!c->enabled_) return false;
    return true;
}

void TControl::ApplyEnabledTree() {
    if (hwnd_) EnableWindow(hwnd_, EnabledInTree());
    else if (UsesParentPaint())
        if (TControl* p = ParentControl()) p->Invalidate();
    for (TUiObject* child : ChildList())
        if (auto* c = dynamic_cast<TControl*>(child)) c->ApplyEnabledTree();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    else if (UsesParentPaint())
        if (TControl* p = ParentControl()) p->Invalidate();
    if (align_ != TAlignLayout::None) RequestParentRealign();
}

bool TControl::IsVisibleOnScreen() const {
    for (const TControl* c = this; c; c = c->ParentControl())
        if (!c->visible_) return false;
    TForm* form = ParentForm();
    return form && form->Visible();
}

void TControl::SetHint(const String& hint) {
    hint_ = hint;
    UpdateHintTool();
}

void TControl::SetShowHint(bool show) {
    showHint_ = show;
    parentShowHint_ = false;
    UpdateHintTool();
}

void TControl::SetParentShowHint(bool value) {
    parentShowHint_ = value;
    UpdateHintTool();
}

bool TControl::EffectiveShowHint() const {
    if (!parentShowHint_) return showHint_;
    if (TControl* p = ParentControl()) return p->EffectiveShowHint();
    return false;  // forms show no hints unless a control asks for them
}

void TControl::UpdateHintTool() {
    TForm* form = ParentForm();
    if (!hwnd_ || !form || !form->WindowHandle()) return;
    const bool wanted = EffectiveShowHint() && !hint_.empty();
    if (!wanted && !form->Created()) return;
    HWND tip = form->HintWindow();
    if (!tip) return;
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = GetParent(hwnd_);
    info.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    if (wanted) {
        info.lpszText = const_cast<wchar_t*>(hint_.c_str());
        SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
}

int TControl::TabOrder() const { return tabOrder_; }

void TControl::SetTabOrder(int order) {
    if (tabOrder_ < 0 || !Parent()) return;
    RenumberTabOrders(Parent(), this, order);
}

bool TControl::CanFocusNow() const {
    // The form itself may still be on its way to the screen.
    for (const TControl* c = this; c; c = c->ParentControl())
        if (!c->visible_) return false;
    return CanFocus() && tabStop_ && EnabledInTree() && hwnd_;
}

void TControl::SetFocus() {
    TForm* form = ParentForm();
    if (hwnd_ && form && form->Visible()) {
        ::SetFocus(hwnd_);
        form->SetActiveControl(this);
    } else if (form) {
        form->SetActiveControl(this);
    }
}

bool TControl::IsFocused() const { return hwnd_ && GetFocus() == hwnd_; }

void TControl::SetAction(TAction* action) {
    if (action == action_) return;
    if (action_) action_->RemoveClient(this);
    action_ = action;
    if (action_) {
        action_->AddClient(
            this, [this] { ActionChanged(); }, [this] { action_ = nullptr; });
        ActionChanged();
    }
}

void TControl::ActionChanged() {
    if (!action_) return;
    SetEnabled(action_->Enabled());
    SetVisible(action_->Visible());
    if (!action_->Hint().empty()) SetHint(action_->Hint());
}

void TControl::Click() {
    if (action_ && action_->OnExecute && !OnClick) {
        action_->Execute();
        return;
    }
    if (OnClick) OnClick(this);
}

TForm* TControl::ParentForm() const {
    TUiObject* p = Parent();
    while (p) {
        if (auto* f = dynamic_cast<TForm*>(p)) return f;
        p = p->Parent();
    }
    return nullptr;
}

TControl* TControl::ParentControl() const { return dynamic_cast<TControl*>(Parent()); }

HWND TControl::ParentWindow() const {
    if (auto* c = dynamic_cast<TControl*>(Parent())) return c->ContainerHandle();
    if (auto* f = dynamic_cast<TForm*>(Parent())) return f->WindowHandle();
    return nullptr;
}

DWORD TControl::BaseChildStyle() { return WS_CHILD | WS_CLIPSIBLINGS; }

HWND TControl::CreateChildWindow(HWND parent, const wchar_t* className, const String& text, DWORD style, DWORD exStyle) {
    static int nextId = 1000;
    HWND hwnd = CreateWindowExW(exStyle, className, text.c_str(), BaseChildStyle() | style, position_.X(), position_.Y(),
                                width_, height_, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)),
                                win32ui::Instance(), static_cast<TUiObject*>(this));
    if (!hwnd) throw Exception(L"Cannot create the window of a control (error " + std::to_wstring(GetLastError()) + L")");
    win32ui::SetObject(hwnd, this);
    return hwnd;
}

HWND TControl::CreateNativeWindow(HWND parent) {
    DWORD style = IsContainer() ? WS_CLIPCHILDREN : 0;
    DWORD exStyle = IsContainer() ? WS_EX_CONTROLPARENT : 0;
    return CreateChildWindow(parent, win32ui::ControlClass(), L"", style, exStyle);
}

void TControl::RealizeTree() {
    if (ComponentState() & csDestroying) return;
    if (!hwnd_ && !UsesParentPaint()) {
        HWND parent = ParentWindow();
        if (parent) {
            hwnd_ = CreateNativeWindow(parent);
            SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), FALSE);
            NativeWindowCreated();
            // Later controls are drawn over earlier ones.
            SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (!EnabledInTree()) EnableWindow(hwnd_, FALSE);
            if (visible_) ShowWindow(hwnd_, SW_SHOWNA);
            UpdateHintTool();
        }
    }
    for (TUiObject* child : ChildList())
        if (auto* c = dynamic_cast<TControl*>(child)) c->RealizeTree();
}

void TControl::UnrealizeTree() {
    for (TUiObject* child : ChildList())
        if (auto* c = dynamic_cast<TControl*>(child)) c->UnrealizeTree();
    DestroyNativeWindow();
}

void TControl::DestroyNativeWindow() {
    if (!hwnd_) return;
    HWND hwnd = hwnd_;
    hwnd_ = nullptr;
    win32ui::SetObject(hwnd, nullptr);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

void TControl::RecreateWindow() {
    if (!hwnd_) return;
    UnrealizeTree();
    RealizeTree();
}

void TControl::DoAddObject(TUiObject* child) {
    if (auto* c = dynamic_cast<TControl*>(child)) {
        if (c->CanFocus() || c->IsContainer()) c->tabOrder_ = static_cast<int>(TabChildren(this).size());
        c->RealizeTree();
        if (c->Align() != TAlignLayout::None) Realign();
    }
    Invalidate();
}

void TControl::DoRemoveObject(TUiObject* child) {
    if (ComponentState() & csDestroying) return;
    if (auto* c = dynamic_cast<TControl*>(child)) {
        if (c->tabOrder_ >= 0) {
            c->tabOrder_ = -1;
            RenumberTabOrders(this, nullptr, 0);
        }
        if (c->Align() != TAlignLayout::None) Realign();
    }
    Invalidate();
}

void TControl::ParentChanged() {
    // A window cannot follow its control to another parent: build it anew.
    if (ComponentState() & csDestroying) return;
    UnrealizeTree();
    tabOrder_ = -1;
}

void TControl::Invalidate() {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

HFONT TControl::ControlFont() const {
    const TTextSettings* settings = FontSettings();
    const TStyledSettings styled = StyledSettingsForFont();
    const TStyledSettings fontAspects = TStyledSetting::Family | TStyledSetting::Size | TStyledSetting::Style;
    if (!settings || (styled & fontAspects) == fontAspects) return win32ui::DialogFont();
    if (!font_) {
        LOGFONTW lf = win32ui::DialogLogFont();
        const TFont* font = settings->Font();
        if (!(styled & TStyledSetting::Family) && !font->Family().empty())
            lstrcpynW(lf.lfFaceName, font->Family().c_str(), LF_FACESIZE);
        // Size 12 is the system's dialog font size; other sizes scale from it.
        if (!(styled & TStyledSetting::Size)) {
            const double base = lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight > 0 ? lf.lfHeight : 12);
            lf.lfHeight = -static_cast<LONG>(std::lround(base * font->Size() / 12.0));
        }
        if (!(styled & TStyledSetting::Style)) {
            lf.lfWeight = (font->Style() & TFontStyle::Bold) ? FW_BOLD : FW_NORMAL;
            lf.lfItalic = (font->Style() & TFontStyle::Italic) ? TRUE : FALSE;
            lf.lfUnderline = (font->Style() & TFontStyle::Underline) ? TRUE : FALSE;
            lf.lfStrikeOut = (font->Style() & TFontStyle::StrikeOut) ? TRUE : FALSE;
        }
        font_ = CreateFontIndirectW(&lf);
    }
    return font_;
}

void TControl::FontChanged() {
    if (font_) {
        HFONT old = font_;
        font_ = nullptr;
        if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), TRUE);
        DeleteObject(old);
    } else if (hwnd_) {
        SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), TRUE);
    }
    Invalidate();
}

void TControl::Paint(HDC /*dc*/, const RECT& /*client*/) {}

bool TControl::HandleMessage(UINT msg, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& result) {
    switch (msg) {
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_GETFONT:  // the font it paints with, as native controls answer
        result = reinterpret_cast<LRESULT>(ControlFont());
        return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT client;
        GetClientRect(hwnd_, &client);
        // Paint off screen, then copy: no flicker.
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
        HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
        FillRect(mem, &client, win32ui::FaceBrush());
        HGDIOBJ oldFont = SelectObject(mem, ControlFont());
        Paint(mem, client);
        SelectObject(mem, oldFont);
        BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(mem);
        EndPaint(hwnd_, &ps);
        result = 0;
        return true;
    }
    case WM_SETCURSOR:
        if (cursor_ == TCursor::HandPoint) {
            ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
            result = TRUE;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TControl::HandleCommand(WORD /*notifyCode*/) {}
bool TControl::HandleNotify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
bool TControl::HandleDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
HBRUSH TControl::HandleCtlColor(UINT /*msg*/, HDC /*dc*/) { return nullptr; }

// ---- TStyledControl, TTextControl -------------------------------------------

void TStyledControl::SetStyleLookup(const String& name) {
    if (name == styleLookup_) return;
    styleLookup_ = name;
    NeedStyleLookup();
}

TUiObject* TStyledControl::FindStyleResource(const String& /*name*/) { return nullptr; }

void TStyledControl::ApplyStyle() {}

void TStyledControl::NeedStyleLookup() { ApplyStyle(); }

TTextControl::TTextControl(TComponent* AOwner) : TStyledControl(AOwner) {
    textSettings_.OnChanged = [this](TStyledSettings what) {
        styledSettings_ &= ~what;  // a setting made by code wins over the style
        TextSettingsChanged();
    };
}

const String& TTextControl::Text() const { return text_; }

void TTextControl::SetText(const String& text) {
    if (text == text_) return;
    text_ = text;
    TextChanged();
}

void TTextControl::SetStyledSettings(TStyledSettings settings) {
    styledSettings_ = settings;
    TextSettingsChanged();
}

void TTextControl::TextChanged() {
    if (WindowHandle()) SetWindowTextW(WindowHandle(), text_.c_str());
    Invalidate();
}

void TTextControl::TextSettingsChanged() { FontChanged(); }
