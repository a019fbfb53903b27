#include "support/textcompare.h"

#include <windows.h>

int CompareLocaleText(const String& a, const String& b)
{
    if (&a == &b) return 0;
    if (a.empty() || b.empty()) return a.empty() ? (b.empty() ? 0 : -1) : 1;
    int result = CompareStringW(LOCALE_USER_DEFAULT, 0, a.c_str(), static_cast<int>(a.size()),
                                b.c_str(), static_cast<int>(b.size()));
    // CSTR_LESS_THAN, CSTR_EQUAL, CSTR_GREATER are 1, 2, 3; 0 is a failure,
    // which can only come from an invalid argument: treat it as unequal.
    return result == 0 ? 1 : result - CSTR_EQUAL;
}
