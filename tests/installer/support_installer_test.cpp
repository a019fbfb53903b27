// What the installer's build of the support library does differently from
// the server's and the uninstaller's builds.
#include <gtest/gtest.h>

#include "framework/memo.h"
#include "support/filehelpers.h"
#include "support/linkedlist.h"
#include "support/shellrun.h"
#include "support/txvbutton_class.h"
#include "support/txvtimer_class.h"

namespace {

TEST(SupportInstallerBuild, ButtonPresetsNoStyleButKeepsImageMargins) {
    TxvButton button(nullptr);
    EXPECT_EQ(button.StyleLookup(), L"");
    ASSERT_NE(button.ImageMargins(), nullptr);
    EXPECT_EQ(button.ImageAlignment(), TAlignLayout::None);
}

TEST(SupportInstallerBuild, ListReadsLeaveTheCursorAlone) {
    int a = 0, b = 0, c = 0;
    TLinkedList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    const int cursor = list.GetCursorIndex();
    EXPECT_EQ(list.ItemByPos(1), &b);
    EXPECT_EQ(list.GetCursorIndex(), cursor);
    EXPECT_EQ(list.SetItemByPos(1, &c), 0);
    EXPECT_EQ(list.ItemByPos(1), &c);
}

TEST(SupportInstallerBuild, EncodingNamesAndPathChecks) {
    const wchar_t* names[] = {L"unknown", L"binary", L"ascii", L"utf8bom", L"utf8nobom", L"utf16le", L"utf16be", L"ansi"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(EncodingName(i), names[i]);
    EXPECT_EQ(EncodingName(8), L"");
    EXPECT_TRUE(AcceptPathA(L"C:\\x"));
    EXPECT_TRUE(AcceptPathB(L""));
}

TEST(SupportInstallerBuild, TimerComponentIsPlain) {
    TxvTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
}

}  // namespace
