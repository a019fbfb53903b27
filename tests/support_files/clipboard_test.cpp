// Text on the real Windows clipboard.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/clipboard.h"
#include "support/clipboardhelpers.h"

namespace {

String ReadClipboardDirectly()
{
    String text;
    if (!OpenClipboard(nullptr)) return L"<not opened>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Other test programs may use the clipboard at the same time: a round trip
// that another writer spoiled is tried again, a broken one fails every time.
bool RoundTrip(const String& text)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (SetClipboardText(text) != 0) return false;
        if (ReadClipboardDirectly() == text && ClipboardService()->GetClipboard() == text) return true;
        Sleep(100);
    }
    return false;
}

TEST(Clipboard, TextGoesToTheSystemClipboardAndBack)
{
    ASSERT_NE(ClipboardService(), nullptr);
    EXPECT_TRUE(RoundTrip(L"Kelvara caf\x00E9 \x4E2D\r\nsecond line"));
    EXPECT_TRUE(RoundTrip(L""));
}

} // namespace
