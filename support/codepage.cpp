#include "support/codepage.h"

bool ConvertToCodePage(const String& text, UINT codePage, std::string& bytes)
{
    bytes.clear();
    if (text.empty()) return true;
    // UTF-8 takes no best-fit flag and reports no default character.
    bool utf8 = codePage == CP_UTF8;
    DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    int length = static_cast<int>(text.size());
    int n = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, usedDefaultOut);
    if (n <= 0 || usedDefault) return false;
    bytes.resize(static_cast<std::size_t>(n));
    WideCharToMultiByte(codePage, flags, text.data(), length, bytes.data(), n, nullptr, usedDefaultOut);
    return true;
}
