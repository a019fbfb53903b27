// Colour conversions and byte-size texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>

#include "support/bytesize.h"
#include "support/colorhelpers.h"

namespace {

// One colour's red, green and blue components, each from 0 to 255 in these cases.
struct Rgb {
    int r, g, b;
};

TEST(Colors, HsvInFloats)
{
    struct Case {
        Rgb rgb;
        float hue, saturation, value;
    };
    const Case cases[] = {
        {{255, 0, 0}, 0, 1, 1},
        {{0, 255, 0}, 120, 1, 1},
        {{0, 0, 255}, 240, 1, 1},
        {{255, 0, 255}, 300, 1, 1},
        {{0, 0, 0}, 0, 0, 0},
        {{128, 128, 128}, 0, 0, 128 / 255.0f},
        {{255, 128, 0}, 30.1176f, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b);
        float h, s, v;
        // For {255, 128, 0} the hue is 60 * 128 / 255 = 30.1176 degrees. Grey {128, 128, 128} has
        // no saturation, hue 0 and value 128/255.
        RgbToHsv(c.rgb.r, c.rgb.g, c.rgb.b, h, s, v);
        EXPECT_NEAR(h, c.hue, 1e-3);
        EXPECT_NEAR(s, c.saturation, 1e-6);
        EXPECT_NEAR(v, c.value, 1e-6);
        // The percent form scales saturation and value by 100 but keeps the hue in degrees.
        RgbToHsvPercent(c.rgb.r, c.rgb.g, c.rgb.b, h, s, v);
        EXPECT_NEAR(h, c.hue, 1e-3);
        EXPECT_NEAR(s, 100 * c.saturation, 1e-4);
        EXPECT_NEAR(v, 100 * c.value, 1e-4);
    }
}

TEST(Colors, WholeNumberScales)
{
    struct Case {
        Rgb rgb;
        int hsl[3];     // RgbToHsl240: hue, saturation, luminance
        int hsv[3];     // RgbToHsvInt and RgbToHsvIntWrapped
        int hsv255[3];  // RgbToHsv255
        int cmyk[4];
    };
    // Worked example {10, 20, 30}: max 30, min 10, hue 60 * (4 - 10/20) = 210, or 140 on the 240
    // scale. HSV saturation 20/30 gives 67, or 170 of 255; value 30/255 gives 12. HSL luminance
    // 20/255 of 240 gives 19; saturation 20/40 gives 120. CMYK black 1 - 30/255 gives 88, cyan
    // 20/30 gives 67, magenta 10/30 gives 33.
    const Case cases[] = {
        {{255, 0, 0}, {0, 240, 120}, {0, 100, 100}, {0, 255, 255}, {0, 100, 100, 0}},
        {{0, 255, 0}, {80, 240, 120}, {120, 100, 100}, {120, 255, 255}, {100, 0, 100, 0}},
        {{0, 0, 255}, {160, 240, 120}, {240, 100, 100}, {240, 255, 255}, {100, 100, 0, 0}},
        {{255, 0, 255}, {200, 240, 120}, {300, 100, 100}, {300, 255, 255}, {0, 100, 0, 0}},
        {{128, 128, 128}, {160, 0, 120}, {0, 0, 50}, {0, 0, 128}, {0, 0, 0, 50}},
        {{255, 255, 255}, {160, 0, 240}, {0, 0, 100}, {0, 0, 255}, {0, 0, 0, 0}},
        {{0, 0, 0}, {160, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 100}},
        {{10, 20, 30}, {140, 120, 19}, {210, 67, 12}, {210, 170, 30}, {67, 33, 0, 88}},
        {{100, 50, 0}, {20, 240, 47}, {30, 100, 39}, {30, 255, 100}, {0, 50, 100, 61}},
        // Hues of 239.8 (of 240) and 359.8 round up and wrap to 0.
        {{255, 0, 1}, {0, 240, 120}, {0, 100, 100}, {0, 255, 255}, {0, 100, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b);
        int a, b, d, k;
        // Greys, white and black report hue 160 on this scale but 0 on all the others.
        RgbToHsl240(c.rgb.r, c.rgb.g, c.rgb.b, a, b, d);
        EXPECT_EQ((std::array<int, 3>{a, b, d}), (std::array<int, 3>{c.hsl[0], c.hsl[1], c.hsl[2]}));
        RgbToHsvInt(c.rgb.r, c.rgb.g, c.rgb.b, a, b, d);
        EXPECT_EQ((std::array<int, 3>{a, b, d}), (std::array<int, 3>{c.hsv[0], c.hsv[1], c.hsv[2]}));
        RgbToHsvIntWrapped(c.rgb.r, c.rgb.g, c.rgb.b, a, b, d);
        EXPECT_EQ((std::array<int, 3>{a, b, d}), (std::array<int, 3>{c.hsv[0], c.hsv[1], c.hsv[2]}));
        RgbToHsv255(c.rgb.r, c.rgb.g, c.rgb.b, a, b, d);
        EXPECT_EQ((std::array<int, 3>{a, b, d}), (std::array<int, 3>{c.hsv255[0], c.hsv255[1], c.hsv255[2]}));
        RgbToCmyk(c.rgb.r, c.rgb.g, c.rgb.b, a, b, d, k);
        EXPECT_EQ((std::array<int, 4>{a, b, d, k}), (std::array<int, 4>{c.cmyk[0], c.cmyk[1], c.cmyk[2], c.cmyk[3]}));
    }
}

TEST(Colors, HexText)
{
    EXPECT_EQ(ColorToText(255, 128, 0), L"FF8000");
    // Components outside 0 to 255 are clamped first: 300 becomes FF, -5 becomes 00, and 16 stays
    // 10.
    EXPECT_EQ(ColorToText(300, -5, 16), L"FF0010");
    EXPECT_EQ(ColorToText(0, 0, 0), L"000000");
    EXPECT_EQ(ColorStubZero(), 0);
}

TEST(ByteSize, ScalesAndFormats)
{
    wchar_t separator[8] = {};
    // The decimal separator comes from the user's locale, so the expected texts are built with it
    // rather than with a fixed '.'.
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    auto expected = [&](const wchar_t* whole, const wchar_t* rest) {
        return String(whole) + separator + rest;
    };
    struct Case {
        int count;
        const wchar_t* whole;
        const wchar_t* rest;
    };
    // Sizes divide by 1024 per unit and show two decimals. 1536 is 1.50 KB; 1048575 is 1023.999
    // KB, which rounds to 1024.00 but stays in KB. 2147483647 rounds to 2.00 GB, and a negative
    // count stays in bytes.
    const Case cases[] = {
        {0, L"0", L"00 Bytes"},          {1023, L"1023", L"00 Bytes"},     {1024, L"1", L"00 KB"},
        {1536, L"1", L"50 KB"},          {1048575, L"1024", L"00 KB"},     {1048576, L"1", L"00 MB"},
        {1073741824, L"1", L"00 GB"},    {2147483647, L"2", L"00 GB"},     {-5, L"-5", L"00 Bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.count), expected(c.whole, c.rest)) << c.count;
}

} // namespace
