#include "framework/formatfloat.h"

#include <windows.h>

#include <charconv>

namespace {

String LocaleText(LCTYPE what, const wchar_t* fallback) {
    wchar_t buffer[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, buffer, 8) > 1) return buffer;
    return fallback;
}

}  // namespace

String FormatFloat(const String& format, double value) {
    const std::size_t point = format.find(L'.');
    const int decimals = point == String::npos ? 0 : static_cast<int>(format.size() - point - 1);
    const bool grouped = format.find(L',') < point;

    char digits[400];
    auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    std::string text(digits, result.ptr);
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    const std::size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);

    String out;
    const String thousands = LocaleText(LOCALE_STHOUSAND, L",");
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (grouped && i > 0 && (whole.size() - i) % 3 == 0) out += thousands;
        out += static_cast<wchar_t>(whole[i]);
    }
    if (!fraction.empty()) out += LocaleText(LOCALE_SDECIMAL, L".") + String(fraction.begin(), fraction.end());
    return negative ? L"-" + out : out;
}
