#pragma once
// Number formatting with a format pattern under the user's locale.
#include "framework/sysutils.h"

// Formats value with a pattern of digit places such as "##,##0.00": the
// number of places after '.' gives the decimals (rounded), a ',' before
// the point asks for thousands separators. The separators are the user's.
String FormatFloat(const String& format, double value);
