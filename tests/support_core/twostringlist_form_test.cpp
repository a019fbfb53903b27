// The list's debug form really shows a window, so this test runs in a
// window-test program (built for the server and for the uninstaller).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/classes.h"
#include "framework/forms.h"
#include "framework/testseam.h"
#include "support/twostringlist.h"
#include "support/txvmemo_class.h"

#include "twostringlist_suite.h"

namespace {

// Builds the list by splitting each line at its first '=', so the lines given here turn into the
// pairs that the form must show.
std::unique_ptr<TPkTwoStringList> FromLines(const std::vector<String>& lines)
{
    TStringList list;
    for (const auto& line : lines) list.Add(line);
    return TPkTwoStringList::FromStrings(list, L'=');
}

} // namespace

TEST(TWO_STRING_LIST, DebugFormShowsOneLinePerPair)
{
    // Runs once with three pairs and once with a list that has no pairs, so the form must also
    // open, and close again, when there is nothing to show.
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        auto list = empty ? std::make_unique<TPkTwoStringList>() : FromLines({L"A=1", L"=", L"k=v=w"});
        std::vector<String> shown;
        bool handled = false;
        // The handler runs while ShowDebugForm has the form up. It checks the fixed layout, copies
        // the memo's lines and then presses the close box, which is what lets ShowDebugForm
        // return.
        testseam::PushFormHandler([&](TForm& form) {
            handled = true;
            EXPECT_EQ(form.Name(), L"_Form1_1");
            EXPECT_EQ(form.Caption(), L"TPkTwoStringList");
            EXPECT_EQ(form.Width(), 800);
            EXPECT_EQ(form.Height(), 600);
            auto* memo = dynamic_cast<TxvMemo*>(form.FindComponent(L"MemoInfo"));
            ASSERT_NE(memo, nullptr);
            EXPECT_EQ(memo->Position()->X(), 6);
            EXPECT_EQ(memo->Position()->Y(), 10);
            EXPECT_EQ(memo->Width(), 780);
            EXPECT_EQ(memo->Height(), 570);
            for (int i = 0; i < memo->Lines()->Count(); ++i) shown.push_back((*memo->Lines())[i]);
            testseam::PressCloseBox(form);
        });
        int result = -1;
        try {
            result = list->ShowDebugForm();
        } catch (const Exception& e) {
            FAIL() << testing::PrintToString(e.Message());
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(handled);
        // Each pair shows as key, " | ", value: "=" gives " | ", and "k=v=w" gives "k | v=w"
        // because only the first separator splits. No pairs gives no lines.
        EXPECT_EQ(shown, empty ? std::vector<String>{} : (std::vector<String>{L"A | 1", L" | ", L"k | v=w"}));
    }
}
