// Whether the process counts as elevated, from what its token tells: a token
// that cannot be read counts as elevated, so no caller hands on rights it
// may hold.
#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>

#include "framework/process.h"
#include "framework/testseam.h"

namespace {

struct TokenCase {
    const char* name;
    BOOL read;
    DWORD tokenIsElevated;
    bool elevated;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class ProcessElevation : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ProcessElevation, FollowsTheTokenAndCountsAnUnreadOneAsElevated) {
    const TokenCase& c = GetParam();
    testseam::ScopedTokenElevationQuery token([&c](TOKEN_ELEVATION& elevation) {
        elevation.TokenIsElevated = c.tokenIsElevated;
        return c.read;
    });
    EXPECT_EQ(ProcessIsElevated(), c.elevated);
}

INSTANTIATE_TEST_SUITE_P(Tokens, ProcessElevation,
                         ::testing::Values(TokenCase{"NotElevated", TRUE, 0, false},
                                           TokenCase{"Elevated", TRUE, 1, true},
                                           TokenCase{"Unreadable", FALSE, 0, true}),
                         [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

}  // namespace
