/*
 * Converts text between UTF-8 and UTF-16 with the Windows conversion functions, and prepares
 * client-chosen text for log lines. LogSafeText walks the text one code unit or surrogate pair at
 * a time. It replaces what NeedsEscape picks with Escape's visible form and cuts the result to
 * maxLength, ending it in "...".
 */
#include "sftpkit/ssh_text.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace {

// Covers C0 controls, DEL, C1 controls, U+2028 and U+2029, and the bidirectional embedding,
// override and isolate characters.
bool NeedsEscape(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::wstring Escape(wchar_t c) {
    switch (c) {
        case L'\r': return L"\\r";
        case L'\n': return L"\\n";
        case L'\t': return L"\\t";
        default: break;
    }
    wchar_t buffer[8];
    swprintf(buffer, 8, c < 0x100 ? L"\\x%02X" : L"\\u%04X", static_cast<unsigned>(c));
    return buffer;
}

}  // namespace

std::wstring LogSafeText(const std::wstring& text, size_t maxLength) {
    static const std::wstring kCut = L"...";
    std::wstring out;
    out.reserve(std::min(text.size(), maxLength));
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        std::wstring piece = NeedsEscape(c) ? Escape(c) : std::wstring(1, c);
        if (IS_HIGH_SURROGATE(c) && i + 1 < text.size()) {
            piece += text[++i];  // a pair is kept or cut whole
        }
        // With maxLength 5 and "abcdefg", out is "abcde" when "f" would overflow. It is trimmed to
        // "ab", and the result is "ab...".
        if (out.size() + piece.size() > maxLength) {
            while (!out.empty() && out.size() + kCut.size() > maxLength) {
                out.pop_back();
            }
            // A lone high surrogate at the end would be half a pair, so it is dropped. Below
            // maxLength 3, substr shortens the marker: maxLength 2 gives "..".
            if (!out.empty() && IS_HIGH_SURROGATE(out.back())) out.pop_back();
            return out + kCut.substr(0, maxLength - out.size());
        }
        out += piece;
    }
    return out;
}

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    // The first call only measures. The second fills a string of exactly that length, so no
    // terminator is written.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

std::string Utf8FromWide(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length,
                        nullptr, nullptr);
    return result;
}
