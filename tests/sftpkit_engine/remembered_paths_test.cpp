// The paths a session remembers for later time changes: bounded in count and
// in bytes, whatever paths a client sends.
#include <gtest/gtest.h>

#include "sftpkit/sftp_remembered_paths.h"

using sftp::RememberedPaths;

TEST(RememberedPaths, LongPathsAreBoundedInBytes) {
    RememberedPaths paths;
    const std::wstring longPath(100000, L'a');  // about 200 KB each
    size_t kept = 0;
    for (wchar_t c = L'a'; c <= L'z'; ++c) {
        kept += paths.insert(std::wstring(1, c) + longPath) ? 1 : 0;
    }
    EXPECT_LE(paths.bytes(), RememberedPaths::kMaxBytes);
    EXPECT_EQ(paths.size(), kept);
    EXPECT_LT(kept, 26u);
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(paths.erase(L"a" + longPath), 1u);
    EXPECT_TRUE(paths.insert(L"z" + longPath)) << "an erased path makes room";
    EXPECT_EQ(paths.count(L"z" + longPath), 1u);
}

TEST(RememberedPaths, ManyShortPathsAreBoundedInCount) {
    RememberedPaths paths;
    for (size_t i = 0; i < RememberedPaths::kMaxPaths + 100; ++i) {
        paths.insert(L"/f" + std::to_wstring(i));
    }
    EXPECT_EQ(paths.size(), RememberedPaths::kMaxPaths);
    EXPECT_TRUE(paths.insert(L"/f0")) << "one already kept is still known";
    EXPECT_EQ(paths.erase(L"/missing"), 0u);
}
