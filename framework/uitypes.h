#pragma once
// Plain value types shared by the controls and forms.
#include <cstdint>
#include <functional>

#include "framework/sysutils.h"

class TObject;

// Control alignment inside the parent's client area.
enum class TAlignLayout : std::uint32_t {
    None = 0,
    Top = 1,
    Bottom = 2,
    MostTop = 3,
    MostBottom = 4,
    Left = 5,
    Right = 6,
    MostLeft = 7,
    MostRight = 8,
    Client = 9,
    Contents = 10,
    VertCenter = 11,
    HorzCenter = 12,
    Horizontal = 13,
    Vertical = 14,
    Center = 23,
};

// Text alignment within a control's box (horizontal and vertical).
enum class TTextAlign { Center, Leading, Trailing };

// ARGB colour, 0xAARRGGBB.
using TAlphaColor = std::uint32_t;
namespace TAlphaColors {
constexpr TAlphaColor Null = 0x00000000;
constexpr TAlphaColor Black = 0xFF000000;
constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor Blue = 0xFF0000FF;
constexpr TAlphaColor Red = 0xFFFF0000;
constexpr TAlphaColor Green = 0xFF008000;
constexpr TAlphaColor Gray = 0xFF808080;
}  // namespace TAlphaColors

// Font style flags (a set).
using TFontStyles = std::uint32_t;
namespace TFontStyle {
constexpr TFontStyles Bold = 1;
constexpr TFontStyles Italic = 2;
constexpr TFontStyles Underline = 4;
constexpr TFontStyles StrikeOut = 8;
}  // namespace TFontStyle

// Which text settings come from the style rather than from TextSettings.
using TStyledSettings = std::uint32_t;
namespace TStyledSetting {
constexpr TStyledSettings Family = 1;
constexpr TStyledSettings Size = 2;
constexpr TStyledSettings Style = 4;
constexpr TStyledSettings FontColor = 8;
constexpr TStyledSettings Other = 16;
constexpr TStyledSettings All = 31;
}  // namespace TStyledSetting

// Modal results.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormPosition { Designed, Default, DefaultPosOnly, DefaultSizeOnly, ScreenCenter, DesktopCenter, MainFormCenter, OwnerFormCenter };
enum class TFormBorderStyle { None, Single, Sizeable, ToolWindow, SizeToolWin };
enum class TCursor { Default, Arrow, HandPoint, IBeam, Wait };

struct TSize {
    int cx = 0;
    int cy = 0;
};
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
