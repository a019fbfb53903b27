#include "framework/objects.h"

#include <algorithm>

#include "framework/imagelist.h"
#include "framework/win32ui.h"

// ---- TText ----------------------------------------------------------------

TText::TText(TComponent* AOwner) : TLabel(AOwner) {
    SetSize(50, 50);
    SetStyledSettings(0);  // its own settings are what it shows
    TextSettings()->InitDefaults(TTextAlign::Center, TTextAlign::Center, true);
}

TAlphaColor TText::TextColor() const { return TextSettings()->FontColor(); }

bool TText::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return TLabel::HandleMessage(msg, wParam, lParam, result);
}

// ---- TImage -----------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {
    SetSize(100, 100);
    SetTabStop(false);
    bitmap_.OnChange = [this] { Invalidate(); };
}

void TImage::SetWrapMode(TImageWrapMode mode) {
    wrapMode_ = mode;
    Invalidate();
}

void TImage::Paint(HDC dc, const RECT& client) {
    if (bitmap_.IsEmpty()) return;
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    int w = bitmap_.Width(), h = bitmap_.Height();
    switch (wrapMode_) {
    case TImageWrapMode::Stretch:
        w = cw;
        h = ch;
        break;
    case TImageWrapMode::Fit: {
        const double scale = std::min(static_cast<double>(cw) / w, static_cast<double>(ch) / h);
        w = std::max(1, static_cast<int>(w * scale + 0.5));
        h = std::max(1, static_cast<int>(h * scale + 0.5));
        break;
    }
    default:
        break;
    }
    const int x = wrapMode_ == TImageWrapMode::Original ? 0 : (cw - w) / 2;
    const int y = wrapMode_ == TImageWrapMode::Original ? 0 : (ch - h) / 2;
    bitmap_.Draw(dc, client.left + x, client.top + y, w, h, !EnabledInTree());
}

// ---- TGlyph -----------------------------------------------------------------

TGlyph::TGlyph(TComponent* AOwner) : TControl(AOwner) {
    SetSize(50, 50);
    SetTabStop(false);
}

TGlyph::~TGlyph() {
    if (images_) images_->RemoveChangeListener(this);
}

void TGlyph::SetImages(TCustomImageList* images) {
    if (images == images_) return;
    if (images_) images_->RemoveChangeListener(this);
    images_ = images;
    if (images_)
        images_->AddChangeListener(
            this, [this] { ImagesChanged(); }, [this] { images_ = nullptr; ImagesChanged(); });
    ImagesChanged();
}

void TGlyph::SetImageIndex(int index) {
    imageIndex_ = index;
    ImagesChanged();
}

int TGlyph::EffectiveImageIndex() const {
    if (imageIndex_ >= 0) return imageIndex_;
    if (auto* button = dynamic_cast<TCustomButton*>(Parent())) return button->EffectiveImageIndex();
    return -1;
}

void TGlyph::ImagesChanged() {
    Invalidate();
    if (UsesParentPaint())
        if (TControl* p = ParentControl(); p && p->WindowHandle()) InvalidateRect(p->WindowHandle(), nullptr, TRUE);
}

bool TGlyph::UsesParentPaint() const { return dynamic_cast<TCustomButton*>(Parent()) != nullptr; }

void TGlyph::ParentChanged() { TControl::ParentChanged(); }

void TGlyph::DrawInto(HDC dc, const RECT& rect, bool enabled) {
    const int index = EffectiveImageIndex();
    if (!images_ || index < 0) return;
    images_->Draw(dc, rect, index, enabled);
}

void TGlyph::Paint(HDC dc, const RECT& client) { DrawInto(dc, client, EnabledInTree()); }
