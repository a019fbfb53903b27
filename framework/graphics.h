#pragma once
// TBitmap: a 32-bit ARGB picture in memory (straight alpha), loadable from
// files, memory, resources and icons, drawable with a few anti-aliased
// primitives, and paintable onto a device context with its alpha.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/uitypes.h"

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height);  // transparent
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
    void SetSize(int width, int height);  // clears to transparent
    void Clear(TAlphaColor color);

    // Copies the picture of source; nullptr or an empty source clears it.
    void Assign(const TBitmap* source);

    TAlphaColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TAlphaColor color);
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

    // Loading: PNG, BMP, ICO, GIF, JPEG (through GDI+). False on failure,
    // which leaves the picture unchanged.
    bool LoadFromFile(const String& path);
    bool LoadFromMemory(const void* data, std::size_t size);
    bool LoadFromResource(const String& name, const wchar_t* type = RT_RCDATA);
    bool LoadFromIcon(HICON icon, int size);

    // A copy scaled to width x height with high-quality filtering.
    TBitmap Scaled(int width, int height) const;

    // Anti-aliased drawing (coordinates in pixels).
    void FillRect(float x, float y, float w, float h, TAlphaColor color);
    void FillRoundRect(float x, float y, float w, float h, float radius, TAlphaColor color);
    void FillEllipse(float x, float y, float w, float h, TAlphaColor color);
    void DrawEllipse(float x, float y, float w, float h, float penWidth, TAlphaColor color);
    void FillPolygon(const std::vector<std::pair<float, float>>& points, TAlphaColor color);
    void DrawLine(float x1, float y1, float x2, float y2, float penWidth, TAlphaColor color);
    void DrawRect(float x, float y, float w, float h, float penWidth, TAlphaColor color);
    void DrawText(const String& text, float x, float y, float w, float h, float fontSize, bool bold, TAlphaColor color);

    // Paints the picture stretched to the rectangle, blending its alpha.
    void Draw(HDC dc, int x, int y, int w, int h, bool grayed = false) const;
    // A 32-bit premultiplied DIB section of the picture; the caller frees it.
    HBITMAP CreateHBitmap() const;

    // Called after every change of the picture (owners repaint).
    std::function<void()> OnChange;

private:
    void Changed();
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;  // ARGB, row-major, top-down
};
