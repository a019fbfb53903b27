#pragma once
// Conversions of an RGB colour (components meant to lie in 0-255) into HSV,
// HSL and CMYK values and into a hexadecimal text. All arithmetic is single
// precision; rounding is to the nearest whole number, halves away from zero.
// Only ColorToText clamps its input.
#include "framework/sysutils.h"

// Hue in degrees, saturation and value 0-1; nothing rounded.
void RgbToHsv(int red, int green, int blue, float& hue, float& saturation, float& value);
// As RgbToHsv, with saturation and value 0-100.
void RgbToHsvPercent(int red, int green, int blue, float& hue, float& saturation, float& value);
// Hue, saturation and luminance on the 0-240 scale; grey has hue 160.
void RgbToHsl240(int red, int green, int blue, int& hue, int& saturation, int& luminance);
// Hue 0-359, saturation and value 0-100.
void RgbToHsvInt(int red, int green, int blue, int& hue, int& saturation, int& value);
void RgbToHsvIntWrapped(int red, int green, int blue, int& hue, int& saturation, int& value);
// Works on the raw components: hue 0-359, saturation 0-255, value = largest.
void RgbToHsv255(int red, int green, int blue, int& hue, int& saturation, int& value);
// Percentages 0-100.
void RgbToCmyk(int red, int green, int blue, int& cyan, int& magenta, int& yellow, int& black);
// Two upper-case hexadecimal digits per component: 255, 128, 0 -> "FF8000".
String ColorToText(int red, int green, int blue);
int ColorStubZero();
