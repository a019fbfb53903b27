// Appending a text file to a memo by its detected encoding.
#include <gtest/gtest.h>

#include "framework/memo.h"
#include "support/textloader.h"
#include "tests/common/links.h"
#include "tests/server/testutil.h"

namespace {

std::vector<String> Lines(TMemo& memo) {
    std::vector<String> lines;
    for (int i = 0; i < memo.Lines()->Count(); ++i) lines.push_back((*memo.Lines())[i]);
    return lines;
}

struct FileCase {
    const char* name;
    std::string bytes;
    std::vector<String> lines;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class TextLoader : public ::testing::TestWithParam<FileCase> {};

TEST_P(TextLoader, AppendsToWhatTheMemoShows) {
    TempFolder folder;
    const String path = folder.Write(L"text.txt", GetParam().bytes);
    TMemo memo(nullptr);
    memo.Lines()->Add(L"kept");
    EXPECT_EQ(LoadTextFileIntoMemo(path, &memo), 0);
    std::vector<String> expected = {L"kept"};
    expected.insert(expected.end(), GetParam().lines.begin(), GetParam().lines.end());
    EXPECT_EQ(Lines(memo), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, TextLoader,
    ::testing::Values(
        FileCase{"Utf8WithMark", "\xEF\xBB\xBF" "ca\xC3\xB1" "a\r\nse\xC3\xB1" "al\r\n", {L"caña", L"señal"}},
        FileCase{"Utf8WithoutMark", "ca\xC3\xB1" "a\nb", {L"caña", L"b"}},
        FileCase{"Utf16LittleEndian", std::string("\xFF\xFE" "a\0\r\0\n\0\xF1\0", 10), {L"a", L"ñ"}},
        FileCase{"Utf16BigEndian", std::string("\xFE\xFF\0a\0\r\0\n\0\xF1", 10), {L"a", L"ñ"}},
        // ASCII and ANSI arrive as one addition, line breaks and all.
        FileCase{"AsciiInOnePiece", "one\r\ntwo\r\n", {L"one\r\ntwo\r\n"}},
        FileCase{"AnsiInOnePiece", "ca\xF1" "a\r\nx", {L"caña\r\nx"}},
        FileCase{"EmptyGivesOneEmptyLine", "", {L""}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(TextLoaderFile, LongAnsiTextIsReadWhole) {
    TempFolder folder;
    std::string bytes;
    for (int i = 0; i < 2600; ++i) bytes += "\xE9t\xE9\n";  // 10400 bytes: more than one read
    TMemo memo(nullptr);
    EXPECT_EQ(LoadTextFileIntoMemo(folder.Write(L"long.txt", bytes), &memo), 0);
    ASSERT_EQ(memo.Lines()->Count(), 1);
    String expected;
    for (int i = 0; i < 2600; ++i) expected += L"\u00E9t\u00E9\n";
    EXPECT_EQ((*memo.Lines())[0], expected);
}

TEST(TextLoaderFile, MissingFileLeavesTheMemoAlone) {
    TempFolder folder;
    TMemo memo(nullptr);
    memo.Lines()->Add(L"kept");
    EXPECT_EQ(LoadTextFileIntoMemo(folder / L"none.txt", &memo), -1);
    EXPECT_EQ(Lines(memo), (std::vector<String>{L"kept"}));
}

TEST(TextLoaderFile, Latin1TestAndFixedCount) {
    EXPECT_FALSE(IsLatin1Text(L""));
    EXPECT_TRUE(IsLatin1Text(L"abc"));
    EXPECT_TRUE(IsLatin1Text(L"\u00FF"));
    EXPECT_FALSE(IsLatin1Text(L"a\u0100"));
    EXPECT_EQ(HundredMillion(), 100000000);
}

// A link to a file is read as that file; a broken one is a missing file.
TEST(TextLoaderFile, FollowsLinks) {
    TempFolder folder;
    const String target = folder.Write(L"text.txt", "ca\xC3\xB1" "a\n");
    TestLinks links;
    if (!links.Make(folder / L"link.txt", target, false)) GTEST_SKIP() << "no symbolic links here";
    ASSERT_TRUE(links.Make(folder / L"broken.txt", folder / L"gone.txt", false));
    WindowsLinkView windows({folder / L"link.txt", folder / L"broken.txt"}, {});
    TMemo memo(nullptr);
    EXPECT_EQ(LoadTextFileIntoMemo(folder / L"link.txt", &memo), 0);
    EXPECT_EQ(LoadTextFileIntoMemo(folder / L"broken.txt", &memo), -1);
    EXPECT_EQ(Lines(memo), std::vector<String>{L"caña"});
}

}  // namespace
