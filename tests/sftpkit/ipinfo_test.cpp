// The IP component lists the machine's adapters as Windows reports them.
#include <gtest/gtest.h>

#include "sftpkit/ipwipinfo.h"

TEST(TipwIPInfo, ListsEveryAdapterWithDescriptionAndAddress) {
    TipwIPInfo info;
    // At least one adapter must exist, or the loop below would check nothing.
    ASSERT_GE(info.AdapterCount(), 1);
    bool anyAddress = false;
    for (int i = 0; i < info.AdapterCount(); ++i) {
        info.SetAdapterIndex(i);
        EXPECT_EQ(info.AdapterIndex(), i);
        EXPECT_FALSE(info.AdapterDescription().empty());
        // Only one adapter needs an address; the others may report none.
        anyAddress = anyAddress || !info.AdapterIPAddress().empty();
    }
    EXPECT_TRUE(anyAddress);
}

TEST(TipwIPInfo, AnIndexOutsideTheListRaises) {
    TipwIPInfo info;
    EXPECT_THROW(info.SetAdapterIndex(-1), Exception);
    // Valid indexes run from 0 to AdapterCount() - 1, so the count itself is the first index past
    // the end.
    EXPECT_THROW(info.SetAdapterIndex(info.AdapterCount()), Exception);
}
