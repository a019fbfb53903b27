#include "framework/graphics.h"

#include <algorithm>
#include <memory>
using std::max;
using std::min;
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

namespace {

void EnsureGdiplus() {
    static ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
}

Gdiplus::Color ToColor(TAlphaColor c) {
    return Gdiplus::Color(static_cast<BYTE>(c >> 24), static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c));
}

// Copies a GDI+ bitmap into straight-alpha ARGB pixels.
bool CopyFrom(Gdiplus::Bitmap& source, int& width, int& height, std::vector<std::uint32_t>& pixels) {
    if (source.GetLastStatus() != Gdiplus::Ok) return false;
    const int w = static_cast<int>(source.GetWidth()), h = static_cast<int>(source.GetHeight());
    if (w <= 0 || h <= 0) return false;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    Gdiplus::BitmapData data{};
    data.Width = static_cast<UINT>(w);
    data.Height = static_cast<UINT>(h);
    data.Stride = w * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = out.data();
    Gdiplus::Rect rect(0, 0, w, h);
    if (source.LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok)
        return false;
    source.UnlockBits(&data);
    width = w;
    height = h;
    pixels = std::move(out);
    return true;
}

// Runs draw on a GDI+ surface over the pixels.
template <class F>
void WithGraphics(int width, int height, std::vector<std::uint32_t>& pixels, F draw) {
    if (width <= 0 || height <= 0) return;
    EnsureGdiplus();
    Gdiplus::Bitmap surface(width, height, width * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()));
    Gdiplus::Graphics g(&surface);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    draw(g);
}

}  // namespace

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

TBitmap::TBitmap(const TBitmap& other) : width_(other.width_), height_(other.height_), pixels_(other.pixels_) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        pixels_ = other.pixels_;
        Changed();
    }
    return *this;
}

void TBitmap::SetSize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    Changed();
}

void TBitmap::Clear(TAlphaColor color) {
    std::fill(pixels_.begin(), pixels_.end(), color);
    Changed();
}

void TBitmap::Assign(const TBitmap* source) {
    if (source == this) return;
    if (!source) {
        width_ = height_ = 0;
        pixels_.clear();
    } else {
        width_ = source->width_;
        height_ = source->height_;
        pixels_ = source->pixels_;
    }
    Changed();
}

TAlphaColor TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void TBitmap::SetPixel(int x, int y, TAlphaColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = color;
    Changed();
}

bool TBitmap::LoadFromFile(const String& path) {
    EnsureGdiplus();
    Gdiplus::Bitmap source(path.c_str());
    if (!CopyFrom(source, width_, height_, pixels_)) return false;
    Changed();
    return true;
}

bool TBitmap::LoadFromMemory(const void* data, std::size_t size) {
    EnsureGdiplus();
    IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size));
    if (!stream) return false;
    bool ok = false;
    {
        Gdiplus::Bitmap source(stream);
        ok = CopyFrom(source, width_, height_, pixels_);
    }
    stream->Release();
    if (ok) Changed();
    return ok;
}

bool TBitmap::LoadFromResource(const String& name, const wchar_t* type) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, name.c_str(), type);
    if (!info) return false;
    HGLOBAL handle = LoadResource(module, info);
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) return false;
    return LoadFromMemory(data, SizeofResource(module, info));
}

bool TBitmap::LoadFromIcon(HICON icon, int size) {
    if (!icon || size <= 0) return false;
    // Draw on black and on white: the difference gives the alpha, whatever
    // kind of icon it is.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bitsBlack = nullptr;
    void* bitsWhite = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP black = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bitsBlack, nullptr, 0);
    HBITMAP white = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bitsWhite, nullptr, 0);
    if (!black || !white) {
        if (black) DeleteObject(black);
        if (white) DeleteObject(white);
        DeleteDC(dc);
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    std::fill_n(static_cast<std::uint32_t*>(bitsBlack), count, 0x00000000u);
    std::fill_n(static_cast<std::uint32_t*>(bitsWhite), count, 0x00FFFFFFu);
    HGDIOBJ old = SelectObject(dc, black);
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    SelectObject(dc, white);
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    SelectObject(dc, old);
    GdiFlush();
    std::vector<std::uint32_t> out(count);
    auto* b = static_cast<const std::uint32_t*>(bitsBlack);
    auto* w = static_cast<const std::uint32_t*>(bitsWhite);
    for (std::size_t i = 0; i < count; ++i) {
        const int bg = static_cast<int>((b[i] >> 8) & 0xFF), wg = static_cast<int>((w[i] >> 8) & 0xFF);
        const int alpha = std::clamp(255 - (wg - bg), 0, 255);
        std::uint32_t px = 0;
        if (alpha > 0) {
            auto un = [&](int shift) { return std::clamp(static_cast<int>((b[i] >> shift) & 0xFF) * 255 / alpha, 0, 255); };
            px = (static_cast<std::uint32_t>(alpha) << 24) | (static_cast<std::uint32_t>(un(16)) << 16) |
                 (static_cast<std::uint32_t>(un(8)) << 8) | static_cast<std::uint32_t>(un(0));
        }
        out[i] = px;
    }
    DeleteObject(black);
    DeleteObject(white);
    DeleteDC(dc);
    width_ = height_ = size;
    pixels_ = std::move(out);
    Changed();
    return true;
}

TBitmap TBitmap::Scaled(int width, int height) const {
    TBitmap result(width, height);
    if (IsEmpty() || width <= 0 || height <= 0) return result;
    EnsureGdiplus();
    auto& src = const_cast<std::vector<std::uint32_t>&>(pixels_);
    Gdiplus::Bitmap source(width_, height_, width_ * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(src.data()));
    WithGraphics(width, height, result.pixels_, [&](Gdiplus::Graphics& g) {
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        Gdiplus::ImageAttributes attributes;
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        g.DrawImage(&source, Gdiplus::Rect(0, 0, width, height), 0, 0, width_, height_, Gdiplus::UnitPixel, &attributes);
    });
    return result;
}

void TBitmap::FillRect(float x, float y, float w, float h, TAlphaColor color) {
    WithGraphics(width_, height_, pixels_, [&](Gdiplus::Graphics& g) {
        Gdiplus::SolidBrush brush(ToColor(color));
        g.FillRectangle(&brush, x, y, w, h);
    });
    Changed();
}

void TBitmap::FillRoundRect(float x, float y, float w, float h, float radius, TAlphaColor color) {
    WithGraphics(width_, height_, pixels_, [&](Gdiplus::Graphics& g) {
        Gdiplus::GraphicsPath path;
        const float d = std::min({radius * 2, w, h});
        path.AddArc(x, y, d, d, 180, 90);
        path.AddArc(x + w - d, y, d, d, 270, 90);
        path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
        path.AddArc(x, y + h - d, d, d, 90, 90);
        path.CloseFigure();
        Gdiplus::SolidBrush brush(ToColor(color));
        g.FillPath(&brush, &path);
    });
    Changed();
}

void TBitmap::FillEllipse(float x, float y, float w, float h, TAlphaColor color) {
    WithGraphics(width_, height_, pixels_, [&](Gdiplus::Graphics& g) {
        Gdiplus::SolidBrush brush(ToColor(color));
        g.FillEllipse(&brush, x, y, w, h);
    });
    Changed();
}

void TBitmap::DrawEllipse(float x, float y, float w, float h, float penWidth, TAlphaColor color) {
    WithGraphics(width_, height_, pixels_, [&](Gdiplus::Graphics& g) {
        Gdiplus::Pen pen(ToColor(color), penWidth);
        g.DrawEllipse(&pen, x, y, w, h);
    });
    Changed();
}

void TBitmap::FillPolygon(const std::vector<std::pair<float, float>>& points, TAlphaColor color) {
    if (points.size() < 3) return;
    std::vector<Gdiplus::PointF> pts;
    for (auto& p : points) pts.emplace_back(p.first, p.second);
    WithGraphics(width_, height_, pixels_, [&](Gdiplus::Graphics& g) {
        Gdiplus::SolidBrush brush(ToColor(color));
        g.FillPolygon(&brush, pts.data(), static_cast<INT>(pts.size()));
    });
    Changed();
}

void TBitmap::DrawLine(float x1, float y1, float x2, float y2, float penWidth, TAlphaColor color) {
    WithGraphics(width_, height_, pixels_, [&](Gdiplus::Graphics& g) {
        Gdiplus::Pen pen(ToColor(color), penWidth);
        pen.SetStartCap(Gdiplus::LineCapRound);
        pen.SetEndCap(Gdiplus::LineCapRound);
        g.DrawLine(&pen, x1, y1, x2, y2);
    });
    Changed();
}

void TBitmap::DrawRect(float x, float y, float w, float h, float penWidth, TAlphaColor color) {
    WithGraphics(width_, height_, pixels_, [&](Gdiplus::Graphics& g) {
        Gdiplus::Pen pen(ToColor(color), penWidth);
        g.DrawRectangle(&pen, x, y, w, h);
    });
    Changed();
}

void TBitmap::DrawText(const String& text, float x, float y, float w, float h, float fontSize, bool bold, TAlphaColor color) {
    WithGraphics(width_, height_, pixels_, [&](Gdiplus::Graphics& g) {
        Gdiplus::FontFamily family(L"Tahoma");
        Gdiplus::Font font(family.IsAvailable() ? &family : Gdiplus::FontFamily::GenericSansSerif(), fontSize,
                           bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::SolidBrush brush(ToColor(color));
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, Gdiplus::RectF(x, y, w, h), &format, &brush);
    });
    Changed();
}

HBITMAP TBitmap::CreateHBitmap() const {
    if (IsEmpty()) return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width_;
    bi.bmiHeader.biHeight = -height_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    auto* out = static_cast<std::uint32_t*>(bits);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const std::uint32_t p = pixels_[i];
        const std::uint32_t a = p >> 24;
        const std::uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return bitmap;
}

void TBitmap::Draw(HDC dc, int x, int y, int w, int h, bool grayed) const {
    if (IsEmpty() || w <= 0 || h <= 0) return;
    TBitmap shown = (w == width_ && h == height_) ? *this : Scaled(w, h);
    if (grayed) {
        for (auto& p : shown.pixels_) {
            const std::uint32_t a = (p >> 24) / 2;
            const std::uint32_t gray = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
            p = (a << 24) | (gray << 16) | (gray << 8) | gray;
        }
    }
    HBITMAP bitmap = shown.CreateHBitmap();
    if (!bitmap) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, x, y, w, h, mem, 0, 0, w, h, blend);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);
}

void TBitmap::Changed() {
    if (OnChange) OnChange();
}
