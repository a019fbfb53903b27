// The root folder was opened when it was given. Renamed, removed or replaced
// afterwards, its path is never followed again: every request finds nothing,
// on the session that was open and on a new one, the owner hears of it once,
// and nothing is read or changed in the folder moved away or where the path
// now leads.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "engine_support.h"

using namespace enginetest;

namespace {

enum : uint8_t { kOpendir = 11, kRemove = 13, kRmdir = 15, kRealpath = 16, kStat = 17 };
enum : uint32_t { kRead = 1, kWrite = 2, kCreat = 8, kTrunc = 0x10 };

struct HomeChange {
    const char* name;
    // Changes the root at `root`; `moved` is where a moved root goes.
    std::function<bool(const std::wstring& root, const std::wstring& moved, const std::wstring& outside)> apply;
};

void PrintTo(const HomeChange& c, std::ostream* os) { *os << c.name; }

class HomeChangeTest : public EngineFixture, public ::testing::WithParamInterface<HomeChange> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        moved = tmp / L"root-moved";
        WriteFileBytes(InRoot(L"f.txt"), "mine");
        ASSERT_TRUE(CreateDirectoryW(InRoot(L"empty").c_str(), nullptr));
        WriteFileBytes(outside + L"\\f.txt", "theirs");
        ASSERT_TRUE(CreateDirectoryW((outside + L"\\empty").c_str(), nullptr));
        ASSERT_EQ(Call(PathRequest(kStat, 1, "/f.txt")).type, 105) << "served before the change";
    }

    // Each request the path of which would reach into the folder.
    static std::vector<std::vector<uint8_t>> Requests() {
        return {PathRequest(kRealpath, 10, "."),       PathRequest(kStat, 11, "/f.txt"),
                Open(12, "/f.txt", kRead),             Open(13, "/f.txt", kWrite | kTrunc),
                Open(14, "/new.txt", kWrite | kCreat), Mkdir(15, "/newdir"),
                PathRequest(kOpendir, 16, "/"),        PathRequest(kRemove, 17, "/f.txt"),
                PathRequest(kRmdir, 18, "/empty"),     Rename(19, "/f.txt", "/g.txt")};
    }

    void ExpectNothingFound() {
        for (const auto& request : Requests()) {
            Reply reply = Call(request);
            EXPECT_EQ(reply.type, 101) << "request id " << reply.id;
            EXPECT_EQ(reply.status, uint32_t(SftpStatusNoSuchFile)) << "request id " << reply.id;
        }
    }

    std::wstring moved;
};

TEST_P(HomeChangeTest, ThePathIsNotFollowedAgain) {
    std::map<std::wstring, std::string> outsideBefore = FilesIn(outside);
    if (!GetParam().apply(root, moved, outside)) GTEST_SKIP() << "this platform or account cannot make the change";
    std::map<std::wstring, std::string> movedBefore = FilesIn(moved);
    std::map<std::wstring, std::string> atPathBefore = FilesIn(root);  // what the path leads to now

    ExpectNothingFound();
    StartSession(SftpLimits{});  // a client that connects afterwards
    ExpectNothingFound();

    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(sink.goneLines, std::vector<std::wstring>{L"The home directory \"" + root + L"\" is no longer there."});
    EXPECT_EQ(FilesIn(outside), outsideBefore);
    EXPECT_EQ(FilesIn(moved), movedBefore);
    EXPECT_EQ(FilesIn(root), atPathBefore);
}

INSTANTIATE_TEST_SUITE_P(
    AfterItWasGiven, HomeChangeTest,
    ::testing::Values(
        HomeChange{"Renamed",
                   [](const std::wstring& root, const std::wstring& moved, const std::wstring&) {
                       return MoveFileW(root.c_str(), moved.c_str()) != 0;
                   }},
        HomeChange{"Removed",
                   [](const std::wstring& root, const std::wstring&, const std::wstring&) {
                       if (!DeleteFileW((root + L"\\f.txt").c_str()) || !RemoveDirectoryW((root + L"\\empty").c_str())) {
                           return false;
                       }
                       // Wine keeps a folder whose removal was asked for at its path
                       // until its last handle closes; Windows refuses the path at once,
                       // as Wine does for a folder removed on the Unix side.
                       if (RunningUnderWine()) return RunUnixShell("rmdir " + Quote(UnixPath(root)));
                       return RemoveDirectoryW(root.c_str()) != 0;
                   }},
        HomeChange{"ReplacedByALink",
                   [](const std::wstring& root, const std::wstring& moved, const std::wstring& outside) {
                       return SwapForLink(root, moved, outside);
                   }},
        HomeChange{"ReplacedByAnotherFolder",
                   [](const std::wstring& root, const std::wstring& moved, const std::wstring&) {
                       if (!MoveFileW(root.c_str(), moved.c_str()) || !CreateDirectoryW(root.c_str(), nullptr)) {
                           return false;
                       }
                       WriteFileBytes(root + L"\\f.txt", "planted");
                       return true;
                   }}),
    [](const ::testing::TestParamInfo<HomeChange>& info) { return std::string(info.param.name); });

}  // namespace
