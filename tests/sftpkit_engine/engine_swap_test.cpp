// A folder swapped for a link leading outside the root between the check of
// a path and its use. The permission event runs exactly there, so the sink
// makes the swap while it answers: whatever the request then does happens
// inside the root or not at all, and nothing outside is read or changed.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine_support.h"

using namespace enginetest;

namespace {

enum : uint32_t { kRead = 1, kWrite = 2, kCreat = 8, kTrunc = 0x10 };
constexpr uint8_t kRemove = 13, kRmdir = 15;

struct SwapCase {
    const char* name;
    std::function<std::vector<uint8_t>()> request;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class SwapTest : public EngineFixture, public ::testing::WithParamInterface<SwapCase> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(CreateDirectoryW(InRoot(L"sub").c_str(), nullptr));
        WriteFileBytes(InRoot(L"sub\\victim.txt"), "inside");
        WriteFileBytes(InRoot(L"mine.txt"), "mine");
        WriteFileBytes(outside + L"\\victim.txt", "victim");
        ASSERT_TRUE(CreateDirectoryW(InRoot(L"sub\\empty").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((outside + L"\\empty").c_str(), nullptr));
        before = Outside();
        sink.decide = [this](const Event&) {
            if (!swapped) swapped = SwapForLink(InRoot(L"sub"), InRoot(L"sub-old"), outside);
            return 0;
        };
    }

    std::map<std::wstring, std::string> Outside() const { return FilesIn(outside); }

    std::map<std::wstring, std::string> before;
    bool swapped = false;
};

TEST_P(SwapTest, NothingOutsideTheRootIsReachedOrChanged) {
    Reply reply = Call(GetParam().request());
    if (!swapped) GTEST_SKIP() << "this platform or account cannot make symbolic links";
    if (reply.type == 102) {
        // A handle was given: it must not lead outside either.
        Reply read = Call(Read(1, reply.handle, 0, 100));
        EXPECT_NE(read.data, "victim");
        Call(Write(2, reply.handle, 0, "written"));
        EXPECT_EQ(StatusOf(Close(3, reply.handle)), 0u);
    }
    EXPECT_EQ(Outside(), before);
    EXPECT_EQ(ReadFileBytes(outside + L"\\victim.txt"), "victim");
}

INSTANTIATE_TEST_SUITE_P(
    WhileTheEventRuns, SwapTest,
    ::testing::Values(SwapCase{"CreateFile", [] { return Open(10, "/sub/new.txt", kWrite | kCreat); }},
                      SwapCase{"Truncate", [] { return Open(10, "/sub/victim.txt", kWrite | kTrunc); }},
                      SwapCase{"OpenExisting", [] { return Open(10, "/sub/victim.txt", kRead | kWrite); }},
                      SwapCase{"Mkdir", [] { return Mkdir(10, "/sub/newdir"); }},
                      SwapCase{"RenameInto", [] { return Rename(10, "/mine.txt", "/sub/moved.txt"); }},
                      SwapCase{"RenameOutOf", [] { return Rename(10, "/sub/victim.txt", "/taken.txt"); }},
                      SwapCase{"Remove", [] { return PathRequest(kRemove, 10, "/sub/victim.txt"); }},
                      SwapCase{"Rmdir", [] { return PathRequest(kRmdir, 10, "/sub/empty"); }}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

}  // namespace
