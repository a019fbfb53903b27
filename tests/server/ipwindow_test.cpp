// The IP information window: one line per adapter, rebuilt at every
// opening, and Copy all text.
#include <gtest/gtest.h>

#include <memory>

#include "framework/forms.h"
#include "framework/testseam.h"
#include "sftpkit/ipwipinfo.h"
#include "tests/server/serverfolder.h"

namespace {

// Returns empty when the clipboard cannot be opened or holds no Unicode text. The handle's memory
// is locked only long enough to copy the characters, and the clipboard is closed on every path
// after a successful open.
String ClipboardText() {
    String text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Enumerates adapters with its own TipwIPInfo, selecting each index before reading it, so the
// window's lines are checked against the same component's "description: address" format.
std::vector<String> ExpectedLines() {
    TipwIPInfo info;
    std::vector<String> lines;
    for (int i = 0; i < info.AdapterCount(); ++i) {
        info.SetAdapterIndex(i);
        lines.push_back(info.AdapterDescription() + L": " + info.AdapterIPAddress());
    }
    return lines;
}

std::vector<String> MemoLines(TForm2& form) {
    std::vector<String> lines;
    for (int i = 0; i < form.Memo1->Lines()->Count(); ++i) lines.push_back(form.Memo1->Lines()->Strings(i));
    return lines;
}

TEST(IPWindow, ListsEveryAdapterCopiesTheListAndStartsAfreshEachTime) {
    const std::vector<String> expected = ExpectedLines();
    ASSERT_FALSE(expected.empty()) << "Windows always reports the loopback adapter";
    // Each opening uses a new window. The line typed in the first must not reach the second, since
    // each memo is compared to the adapter lines exactly.
    for (int opening = 0; opening < 2; ++opening) {
        testseam::PushFormHandler([&](TForm& form) {
            TForm2& window = dynamic_cast<TForm2&>(form);
            EXPECT_EQ(window.Caption(), L"IP Address");
            EXPECT_EQ(window.ClientWidth(), 467);
            EXPECT_EQ(window.ClientHeight(), 200);
            EXPECT_EQ(window.Label1->Text(), L"Network Interfaces:");
            EXPECT_EQ(MemoLines(window), expected);
            window.Memo1->Lines()->Add(L"typed by the user");
            window.btnCopyAllTextToClipboard->Click();
            String copied = ClipboardText();
            String all;
            for (const String& line : expected) all += line + L"\r\n";
            all += L"typed by the user";
            // Only a prefix is compared: the adapter lines, each ended by CRLF, then the typed
            // line without one.
            EXPECT_EQ(copied.substr(0, all.size()), all);
            window.btnClose->Click();
        });
        auto window = std::make_unique<TForm2>(nullptr);
        EXPECT_EQ(window->ShowModal(), mrOk);
    }
}

}  // namespace
