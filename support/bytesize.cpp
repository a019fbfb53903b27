#include "support/bytesize.h"

#if !defined(KELVARA_UNINSTALLER)

#include <windows.h>

#include <charconv>

namespace {

String DecimalSeparator()
{
    wchar_t buffer[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 1) return buffer;
    return L".";
}

// Two decimals, no thousands separator, independent of the C locale.
String FormatTwoDecimals(double x)
{
    char digits[64];
    auto result = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, 2);
    String text(digits, result.ptr);
    std::size_t point = text.find(L'.');
    if (point != String::npos) text.replace(point, 1, DecimalSeparator());
    return text;
}

} // namespace

String FormatByteSize(int count)
{
    static const wchar_t* const units[] = {L"Bytes", L"KB", L"MB", L"GB", L"TB"};
    double x = count;
    int unit = 0;
    if (count >= 1024) {
        x = count / 1024.0;
        unit = 1;
        while (x >= 1024 && unit < 4) {
            x /= 1024;
            ++unit;
        }
    }
    return FormatTwoDecimals(x) + L" " + units[unit];
}

#endif
