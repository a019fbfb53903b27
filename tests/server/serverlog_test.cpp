// The main window's log under a flooding client: the client's text cannot
// fake lines or make one line huge, and the log keeps the most recent lines
// up to its bound.
#include <gtest/gtest.h>

#include "server/appsettings.h"
#include "tests/server/serverfolder.h"

namespace {

TEST(MainWindowLog, ClientTextStaysOnOneLineOfASaneLength) {
    if (RanInChildProcess()) return;
    TForm1* form = CreateMainWindow();
    form->pMemoInfo->Lines()->Clear();
    AppSettings->SetAllowCreateDirectory(true);
    int status = 0;
    form->ipfSFTPServerDirCreate(form, 1, L"mallory\r\n[9] The client has been connected", L"/d\x1b[2J", 2, 0, L"",
                                 L"", 0, 0, 0, 0, 0, 0, L"", true, status);
    form->ipfSFTPServerDirCreate(form, 1, L"bob", L"/" + String(100000, L'x'), 2, 0, L"", L"", 0, 0, 0, 0, 0, 0,
                                 L"", true, status);
    std::vector<String> lines = LogLines(*form);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"mallory\\r\\n[9] The client has been connected has created a directory: /d\\x1B[2J");
    EXPECT_EQ(lines[1].rfind(L"bob has created a directory: /xxx", 0), 0u);
    EXPECT_LE(lines[1].size(), 1024u);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), L"...");
    delete form;
}

TEST(MainWindowLog, KeepsTheMostRecentLinesUpToItsBound) {
    if (RanInChildProcess()) return;
    TForm1* form = CreateMainWindow();
    form->pMemoInfo->Lines()->Clear();
    constexpr int kSent = 50000;
    // Held from the window while they arrive: the edit control is slow to
    // take lines one by one under Wine, and what is kept is the point here.
    form->pMemoInfo->Lines()->BeginUpdate();
    for (int i = 1; i <= kSent; ++i) {
        form->ipfSFTPServerLog(form, 1, 1, L"line " + std::to_wstring(i), L"Request");
    }
    form->pMemoInfo->Lines()->EndUpdate();
    std::vector<String> lines = LogLines(*form);
    EXPECT_LE(lines.size(), 20000u);
    EXPECT_GE(lines.size(), 10000u) << "tens of thousands of lines stay";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), L"line " + std::to_wstring(kSent));
    const int first = kSent - static_cast<int>(lines.size()) + 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i], L"line " + std::to_wstring(first + static_cast<int>(i))) << "in order, none lost between";
    }
    delete form;
}

}  // namespace
