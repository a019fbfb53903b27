#include "support/colorhelpers.h"

#include <algorithm>
#include <cmath>

namespace {

int Round(float x)
{
    return static_cast<int>(std::round(x));
}

// Components scaled to 0-1 with their largest, smallest and spread.
struct Unit {
    float r, g, b, mx, mn, d;
};

Unit Scale(int red, int green, int blue)
{
    Unit u{};
    u.r = red / 255.0f;
    u.g = green / 255.0f;
    u.b = blue / 255.0f;
    u.mx = std::max({u.r, u.g, u.b});
    u.mn = std::min({u.r, u.g, u.b});
    u.d = u.mx - u.mn;
    return u;
}

// Hue sector (-1..5) of components whose spread d is not zero; red is
// tested first, then green.
float Sector(float r, float g, float b, float mx, float d)
{
    if (r == mx) return (g - b) / d;
    if (g == mx) return 2 + (b - r) / d;
    return 4 + (r - g) / d;
}

int WrapDegrees(int hue)
{
    return hue == 360 ? 0 : hue;
}

} // namespace

void RgbToHsv(int red, int green, int blue, float& hue, float& saturation, float& value)
{
    Unit u = Scale(red, green, blue);
    value = u.mx;
    if (u.mx == 0) {
        saturation = 0;
        hue = 0;
        return;
    }
    saturation = u.d / u.mx;
    if (u.d == 0) {
        hue = 0;
        return;
    }
    hue = 60 * Sector(u.r, u.g, u.b, u.mx, u.d);
    if (hue < 0) hue += 360;
}

void RgbToHsvPercent(int red, int green, int blue, float& hue, float& saturation, float& value)
{
    RgbToHsv(red, green, blue, hue, saturation, value);
    saturation *= 100;
    value *= 100;
}

void RgbToHsl240(int red, int green, int blue, int& hue, int& saturation, int& luminance)
{
    Unit u = Scale(red, green, blue);
    float sum = u.mx + u.mn;
    luminance = Round(240 * sum / 2);
    if (u.d == 0) {
        hue = 160;
        saturation = 0;
        return;
    }
    saturation = sum / 2 <= 0.5f ? Round(240 * u.d / sum) : Round(240 * u.d / (2 - sum));
    float h = 40 * Sector(u.r, u.g, u.b, u.mx, u.d);
    if (h < 0) h += 240;
    hue = Round(h);
    if (hue == 240) hue = 0;
}

void RgbToHsvInt(int red, int green, int blue, int& hue, int& saturation, int& value)
{
    Unit u = Scale(red, green, blue);
    value = Round(100 * u.mx);
    saturation = u.mx == 0 ? 0 : Round(100 * u.d / u.mx);
    if (u.d == 0) {
        hue = 0;
        return;
    }
    float h = Sector(u.r, u.g, u.b, u.mx, u.d);
    if (u.r == u.mx && u.b > u.g) h += 6;
    hue = WrapDegrees(Round(60 * h));
}

void RgbToHsvIntWrapped(int red, int green, int blue, int& hue, int& saturation, int& value)
{
    Unit u = Scale(red, green, blue);
    value = Round(100 * u.mx);
    saturation = u.mx == 0 ? 0 : Round(100 * u.d / u.mx);
    if (u.d == 0) {
        hue = 0;
        return;
    }
    float h = 60 * Sector(u.r, u.g, u.b, u.mx, u.d);
    if (h < 0) h += 360;
    hue = WrapDegrees(Round(h));
}

void RgbToHsv255(int red, int green, int blue, int& hue, int& saturation, int& value)
{
    float r = static_cast<float>(red), g = static_cast<float>(green), b = static_cast<float>(blue);
    float mx = std::max({r, g, b});
    float mn = std::min({r, g, b});
    value = static_cast<int>(mx);
    saturation = mx == 0 ? 0 : Round(255 * (mx - mn) / mx);
    if (mx == mn) {
        hue = 0;
        return;
    }
    float h = 60 * Sector(r, g, b, mx, mx - mn);
    if (h < 0) h += 360;
    hue = WrapDegrees(Round(h));
}

void RgbToCmyk(int red, int green, int blue, int& cyan, int& magenta, int& yellow, int& black)
{
    Unit u = Scale(red, green, blue);
    if (u.mx == 0) {
        cyan = magenta = yellow = 0;
        black = 100;
        return;
    }
    float k = 1 - u.mx;
    cyan = Round(100 * (1 - u.r - k) / (1 - k));
    magenta = Round(100 * (1 - u.g - k) / (1 - k));
    yellow = Round(100 * (1 - u.b - k) / (1 - k));
    black = Round(100 * k);
}

String ColorToText(int red, int green, int blue)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    String text;
    for (int component : {red, green, blue}) {
        int c = std::clamp(component, 0, 255);
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

int ColorStubZero()
{
    return 0;
}
