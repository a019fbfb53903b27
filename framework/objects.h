#pragma once
// Drawn objects: text (links), images and glyphs.
#include "framework/graphics.h"
#include "framework/stdctrls.h"

// Text drawn with its own settings (font colour, style) and an OnClick.
// Defaults: word wrap on, centred both ways, AutoSize off.
class TText : public TLabel {
public:
    explicit TText(TComponent* AOwner);
    bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    TAlphaColor TextColor() const override;
};

enum class TImageWrapMode { Original, Fit, Stretch, Center };

class TImage : public TControl {
public:
    explicit TImage(TComponent* AOwner);
    TBitmap* Bitmap() { return &bitmap_; }
    const TBitmap* Bitmap() const { return &bitmap_; }
    TImageWrapMode WrapMode() const { return wrapMode_; }
    void SetWrapMode(TImageWrapMode mode);

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    TBitmap bitmap_;
    TImageWrapMode wrapMode_ = TImageWrapMode::Fit;
};

// A picture of an image list. Inside a button it is drawn by the button
// and, with no index of its own, shows the button's (or its action's) picture.
class TGlyph : public TControl {
public:
    explicit TGlyph(TComponent* AOwner);
    ~TGlyph() override;
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int EffectiveImageIndex() const;
    void DrawInto(HDC dc, const RECT& rect, bool enabled);

protected:
    void Paint(HDC dc, const RECT& client) override;
    bool UsesParentPaint() const override;
    void ParentChanged() override;

private:
    void ImagesChanged();
    TCustomImageList* images_ = nullptr;
    int imageIndex_ = -1;
};
