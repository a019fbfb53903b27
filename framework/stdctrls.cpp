#include "framework/stdctrls.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/actions.h"
#include "framework/forms.h"
#include "framework/imagelist.h"
#include "framework/objects.h"
#include "framework/win32ui.h"

namespace {

// The text without its "&" markers ("&&" stays one "&").
String StripMnemonic(const String& text) {
    String out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

UINT HorzFlags(TTextAlign align) {
    switch (align) {
    case TTextAlign::Center: return DT_CENTER;
    case TTextAlign::Trailing: return DT_RIGHT;
    default: return DT_LEFT;
    }
}

// Draws text in rect with the alignments; word wrap breaks lines.
void DrawAlignedText(HDC dc, const String& text, RECT rect, TTextAlign horz, TTextAlign vert, bool wrap, UINT extra) {
    UINT flags = HorzFlags(horz) | extra | (wrap ? DT_WORDBREAK : DT_SINGLELINE);
    RECT measure = rect;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, flags | DT_CALCRECT);
    const int textHeight = measure.bottom - measure.top;
    const int free = (rect.bottom - rect.top) - textHeight;
    if (vert == TTextAlign::Center) rect.top += free / 2;
    else if (vert == TTextAlign::Trailing) rect.top += free;
    if (free < 0 && vert != TTextAlign::Leading) rect.bottom = rect.top + textHeight;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
}

}  // namespace

// ---- TCustomButton ------------------------------------------------------------

TCustomButton::TCustomButton(TComponent* AOwner) : TTextControl(AOwner) {
    SetSize(80, 22);
    TextSettings()->InitDefaults(TTextAlign::Center, TTextAlign::Center, false);
}

TCustomButton::~TCustomButton() {
    if (images_) images_->RemoveChangeListener(this);
}

TCustomImageList* TCustomButton::Images() const {
    if (images_) return images_;
    if (Action()) return Action()->Images();
    return nullptr;
}

void TCustomButton::SetImages(TCustomImageList* images) {
    if (images == images_) return;
    if (images_) images_->RemoveChangeListener(this);
    images_ = images;
    if (images_)
        images_->AddChangeListener(
            this, [this] { ImagesChanged(); }, [this] { images_ = nullptr; ImagesChanged(); });
    ImagesChanged();
}

void TCustomButton::SetImageIndex(int index) {
    if (index == imageIndex_) return;
    imageIndex_ = index;
    ImagesChanged();
}

int TCustomButton::EffectiveImageIndex() const {
    if (imageIndex_ >= 0) return imageIndex_;
    if (Action()) return Action()->ImageIndex();
    return -1;
}

void TCustomButton::Click() {
    TControl::Click();
    if (modalResult_ != mrNone)
        if (TForm* form = ParentForm()) form->SetModalResult(modalResult_);
}

void TCustomButton::ActionChanged() {
    TControl::ActionChanged();
    if (Action()) SetText(Action()->Text());
    ImagesChanged();
}

void TCustomButton::MnemonicActivate() {
    if (CanFocusNow()) SetFocus();
    Click();
}

void TCustomButton::ImagesChanged() { Invalidate(); }

// ---- TButton ------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TCustomButton(AOwner) { SetTabStop(true); }

HWND TButton::CreateNativeWindow(HWND parent) {
    // With a picture the framework draws the button; otherwise it is native.
    const bool drawn = Images() && EffectiveImageIndex() >= 0;
    DWORD style = WS_TABSTOP | BS_NOTIFY | (drawn ? BS_OWNERDRAW : BS_PUSHBUTTON);
    if (!drawn && TextSettings()->HorzAlign() == TTextAlign::Leading && !(StyledSettings() & TStyledSetting::Other)) style |= BS_LEFT;
    return CreateChildWindow(parent, L"BUTTON", Text(), style);
}

void TButton::TextChanged() { TCustomButton::TextChanged(); }

void TButton::ImagesChanged() {
    if (!WindowHandle()) return;
    const bool drawn = (GetWindowLongW(WindowHandle(), GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
    if (drawn != (Images() && EffectiveImageIndex() >= 0)) RecreateWindow();
    else Invalidate();
}

void TButton::HandleCommand(WORD notifyCode) {
    if (notifyCode == BN_CLICKED) Click();
}

bool TButton::HandleDrawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    const bool focused = item.itemState & ODS_FOCUS;
    win32ui::DrawButtonFace(WindowHandle(), dc, r, pressed, false, disabled, focused);
    RECT content = r;
    InflateRect(&content, -6, -3);
    if (pressed) OffsetRect(&content, 1, 1);
    TCustomImageList* images = Images();
    const int index = EffectiveImageIndex();
    if (images && index >= 0) {
        const int size = std::min<int>(content.bottom - content.top, 48);
        RECT pic{content.left, content.top + ((content.bottom - content.top) - size) / 2, content.left + size, 0};
        pic.bottom = pic.top + size;
        images->Draw(dc, pic, index, !disabled);
        content.left = pic.right + 6;
    }
    HGDIOBJ oldFont = SelectObject(dc, ControlFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    UINT prefix = (SendMessageW(WindowHandle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;
    DrawAlignedText(dc, Text(), content, TextSettings()->HorzAlign(), TTextAlign::Center, false, prefix);
    SelectObject(dc, oldFont);
    if (focused && !(SendMessageW(WindowHandle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        RECT f = r;
        InflateRect(&f, -4, -4);
        DrawFocusRect(dc, &f);
    }
    return true;
}

// ---- TSpeedButton ----------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TCustomButton(AOwner) { SetSize(23, 22); }

void TSpeedButton::TextChanged() { TCustomButton::TextChanged(); }

bool TSpeedButton::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND hwnd = WindowHandle();
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        pressed_ = true;
        SetCapture(hwnd);
        Invalidate();
        result = 0;
        return true;
    case WM_MOUSEMOVE: {
        if (!hot_) {
            hot_ = true;
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
            Invalidate();
        }
        result = 0;
        return true;
    }
    case WM_MOUSELEAVE:
        hot_ = false;
        Invalidate();
        result = 0;
        return true;
    case WM_LBUTTONUP: {
        const bool wasPressed = pressed_;
        pressed_ = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        Invalidate();
        POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT client;
        GetClientRect(hwnd, &client);
        if (wasPressed && PtInRect(&client, pt)) Click();
        result = 0;
        return true;
    }
    case WM_CAPTURECHANGED:
        pressed_ = false;
        Invalidate();
        return false;
    default:
        (void)wParam;
        return TCustomButton::HandleMessage(msg, wParam, lParam, result);
    }
}

void TSpeedButton::Paint(HDC dc, const RECT& client) {
    const bool disabled = !EnabledInTree();
    win32ui::DrawButtonFace(WindowHandle(), dc, client, pressed_ && hot_, hot_, disabled, false);
    const int shift = (pressed_ && hot_) ? 1 : 0;
    for (TUiObject* child : ChildList()) {
        auto* glyph = dynamic_cast<TGlyph*>(child);
        if (!glyph || !glyph->Visible()) continue;
        RECT r{glyph->Position()->X() + shift, glyph->Position()->Y() + shift, 0, 0};
        r.right = r.left + glyph->Width();
        r.bottom = r.top + glyph->Height();
        glyph->DrawInto(dc, r, !disabled);
    }
    RECT text = client;
    InflateRect(&text, -2, -2);
    OffsetRect(&text, shift, shift);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawAlignedText(dc, StripMnemonic(Text()), text, TextSettings()->HorzAlign(), TextSettings()->VertAlign(), false, DT_NOPREFIX);
}

// ---- TCheckBox ---------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TTextControl(AOwner) { SetSize(120, 19); }

HWND TCheckBox::CreateNativeWindow(HWND parent) {
    DWORD wrap = TextSettings()->WordWrap() ? BS_MULTILINE : 0;
    HWND hwnd = CreateChildWindow(parent, L"BUTTON", Text(), WS_TABSTOP | BS_AUTOCHECKBOX | wrap);
    SendMessageW(hwnd, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
    return hwnd;
}

bool TCheckBox::IsChecked() const { return checked_; }

void TCheckBox::SetIsChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    if (WindowHandle()) SendMessageW(WindowHandle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (OnChange) OnChange(this);
}

void TCheckBox::Click() {
    SetIsChecked(!checked_);
    TTextControl::Click();
}

void TCheckBox::HandleCommand(WORD notifyCode) {
    if (notifyCode != BN_CLICKED) return;
    const bool now = SendMessageW(WindowHandle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (now != checked_) {
        checked_ = now;
        if (OnChange) OnChange(this);
    }
    TTextControl::Click();
}

HBRUSH TCheckBox::HandleCtlColor(UINT /*msg*/, HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    return win32ui::FaceBrush();
}

void TCheckBox::MnemonicActivate() {
    if (CanFocusNow()) SetFocus();
    Click();
}

void TCheckBox::TextChanged() { TTextControl::TextChanged(); }

void TCheckBox::TextSettingsChanged() {
    TTextControl::TextSettingsChanged();
    if (HWND hwnd = WindowHandle()) {
        LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(BS_MULTILINE);
        if (TextSettings()->WordWrap()) style |= BS_MULTILINE;
        SetWindowLongPtrW(hwnd, GWL_STYLE, style);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// ---- TLabel ---------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TTextControl(AOwner) {
    SetSize(120, 17);
    SetTabStop(false);
    TextSettings()->InitDefaults(TTextAlign::Leading, TTextAlign::Center, true);
}

void TLabel::SetAutoSize(bool value) {
    autoSize_ = value;
    if (autoSize_) FitToText();
}

void TLabel::FitToText() {
    if (!autoSize_) return;
    const bool wrap = TextSettings()->WordWrap();
    SIZE size = win32ui::MeasureText(ControlFont(), Text(), wrap ? std::max(1, Width()) : 0);
    if (wrap) SetHeight(size.cy);
    else SetSize(size.cx, size.cy);
}

void TLabel::TextChanged() {
    TTextControl::TextChanged();
    FitToText();
}

void TLabel::TextSettingsChanged() {
    TTextControl::TextSettingsChanged();
    FitToText();
}

TAlphaColor TLabel::TextColor() const {
    if (StyledSettings() & TStyledSetting::FontColor) {
        COLORREF c = GetSysColor(COLOR_WINDOWTEXT);
        return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    return TextSettings()->FontColor();
}

void TLabel::Paint(HDC dc, const RECT& client) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, EnabledInTree() ? win32ui::ToColorRef(TextColor()) : GetSysColor(COLOR_GRAYTEXT));
    DrawAlignedText(dc, Text(), client, TextSettings()->HorzAlign(), TextSettings()->VertAlign(), TextSettings()->WordWrap(),
                    DT_NOPREFIX);
}

bool TLabel::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_LBUTTONUP && OnClick) {
        Click();
        result = 0;
        return true;
    }
    return TTextControl::HandleMessage(msg, wParam, lParam, result);
}

// ---- TEdit ----------------------------------------------------------------------------

TEdit::TEdit(TComponent* AOwner) : TTextControl(AOwner) { SetSize(100, 22); }

HWND TEdit::CreateNativeWindow(HWND parent) {
    DWORD style = WS_TABSTOP | ES_AUTOHSCROLL | (readOnly_ ? ES_READONLY : 0);
    settingText_ = true;
    HWND hwnd = CreateChildWindow(parent, L"EDIT", Text(), style, WS_EX_CLIENTEDGE);
    settingText_ = false;
    if (maxLength_ > 0) SendMessageW(hwnd, EM_SETLIMITTEXT, maxLength_, 0);
    return hwnd;
}

void TEdit::SetText(const String& text) {
    if (text == text_) return;
    text_ = text;
    if (WindowHandle()) {
        settingText_ = true;
        SetWindowTextW(WindowHandle(), text_.c_str());
        settingText_ = false;
    }
    if (OnChange) OnChange(this);
}

void TEdit::SetReadOnly(bool value) {
    readOnly_ = value;
    if (WindowHandle()) SendMessageW(WindowHandle(), EM_SETREADONLY, value, 0);
}

void TEdit::SetMaxLength(int value) {
    maxLength_ = value;
    if (WindowHandle()) SendMessageW(WindowHandle(), EM_SETLIMITTEXT, value > 0 ? value : 0, 0);
}

void TEdit::SelectAll() {
    if (WindowHandle()) SendMessageW(WindowHandle(), EM_SETSEL, 0, -1);
}

void TEdit::HandleCommand(WORD notifyCode) {
    if (notifyCode != EN_CHANGE || settingText_) return;
    const int length = GetWindowTextLengthW(WindowHandle());
    String text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(WindowHandle(), text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    text_ = text;
    if (OnChange) OnChange(this);
}

HBRUSH TEdit::HandleCtlColor(UINT /*msg*/, HDC /*dc*/) { return nullptr; }

// ---- TGroupBox ------------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* AOwner) : TTextControl(AOwner) { SetSize(120, 100); }

namespace {
// The native group box paints its frame and caption only: fill the inside.
LRESULT CALLBACK GroupFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (msg == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, win32ui::FaceBrush());
        return 1;
    }
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}
}  // namespace

void TGroupBox::NativeWindowCreated() {
    frame_ = CreateWindowExW(0, L"BUTTON", Text().c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0, Width(),
                             Height(), WindowHandle(), nullptr, win32ui::Instance(), nullptr);
    win32ui::SetObject(frame_, this);
    SetWindowSubclass(frame_, GroupFrameProc, 1, 0);
    SendMessageW(frame_, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), FALSE);
    SetWindowPos(frame_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TGroupBox::Resized() {
    if (frame_ && IsWindow(frame_)) SetWindowPos(frame_, HWND_BOTTOM, 0, 0, Width(), Height(), SWP_NOACTIVATE);
}

void TGroupBox::TextChanged() {
    if (frame_ && IsWindow(frame_)) SetWindowTextW(frame_, Text().c_str());
}

TRect TGroupBox::ContentRect() const { return TControl::ContentRect(); }

HBRUSH TGroupBox::HandleCtlColor(UINT /*msg*/, HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    return win32ui::FaceBrush();
}

bool TGroupBox::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_SETFONT && frame_) SendMessageW(frame_, WM_SETFONT, wParam, lParam);
    if (msg == WM_DESTROY) frame_ = nullptr;
    return TTextControl::HandleMessage(msg, wParam, lParam, result);
}

// ---- TPanel, TStatusBar ---------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TStyledControl(AOwner) { SetSize(120, 100); }

TStatusBar::TStatusBar(TComponent* AOwner) : TStyledControl(AOwner) {
    SetSize(200, 22);
    SetAlign(TAlignLayout::Bottom);
}

HWND TStatusBar::CreateNativeWindow(HWND parent) {
    DWORD style = CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | (showSizeGrip_ ? SBARS_SIZEGRIP : 0);
    return CreateChildWindow(parent, STATUSCLASSNAMEW, L"", style);
}

void TStatusBar::SetShowSizeGrip(bool value) {
    if (value == showSizeGrip_) return;
    showSizeGrip_ = value;
    RecreateWindow();
}

void TStatusBar::Resized() {
    if (WindowHandle()) InvalidateRect(WindowHandle(), nullptr, TRUE);
}

// Mnemonic lookup used by the forms' keyboard handling.
wchar_t ControlMnemonic(const TControl* control) { return win32ui::MnemonicOf(control->MnemonicText()); }
