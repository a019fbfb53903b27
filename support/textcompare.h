#pragma once
// The one text comparison the library's lists and record readers use:
// Windows' locale-aware comparison in the user's default locale, no flags,
// so letter case counts.
#include "framework/sysutils.h"

// Negative, 0 or positive. The same object or two empty texts are equal
// without asking Windows; an empty text is less than any other.
int CompareLocaleText(const String& a, const String& b);

inline bool SameLocaleText(const String& a, const String& b)
{
    return CompareLocaleText(a, b) == 0;
}
