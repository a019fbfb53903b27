// Reading text files line by line in an encoding.
#include <gtest/gtest.h>

#include <vector>

#include "framework/encoding.h"
#include "framework/streamreader.h"
#include "tempfolder.h"

namespace {

// Checks EndOfStream before each read, so an empty file gives no lines and a final line break adds
// no trailing empty line, which is what EmptyFileAndTrailingBreak expects.
std::vector<String> ReadAllLines(TStreamReader& reader)
{
    std::vector<String> lines;
    while (!reader.EndOfStream()) lines.push_back(reader.ReadLine());
    return lines;
}

// Builds the raw file contents: the encoding's preamble when withMark is set, then the encoded
// text, copied byte for byte into a std::string so the reader sees exactly these bytes.
std::string Bytes(const TEncoding* encoding, const String& text, bool withMark)
{
    TBytes bytes = withMark ? encoding->GetPreamble() : TBytes();
    TBytes body = encoding->GetBytes(text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return std::string(bytes.begin(), bytes.end());
}

TEST(StreamReader, SplitsLinesAtEveryKindOfBreak)
{
    TempFolder temp;
    // Mixes CR LF, LF and a lone CR; the doubled CR LF after "four" must give one empty line, and
    // "last" has no break at all.
    String file = temp.Write(L"t.txt", std::string("one\r\ntwo\nthree\rfour\r\n\r\nlast"));
    TStreamReader reader(file, TEncoding::UTF8());
    EXPECT_EQ(ReadAllLines(reader), (std::vector<String>{L"one", L"two", L"three", L"four", L"", L"last"}));
    EXPECT_TRUE(reader.EndOfStream());
    // Reading past the end is expected to yield an empty string rather than throw.
    EXPECT_EQ(reader.ReadLine(), L"");
}

TEST(StreamReader, EmptyFileAndTrailingBreak)
{
    TempFolder temp;
    TStreamReader empty(temp.Write(L"e.txt", std::string()), TEncoding::UTF8());
    EXPECT_TRUE(empty.EndOfStream());
    TStreamReader one(temp.Write(L"o.txt", std::string("only\r\n")), TEncoding::UTF8());
    EXPECT_EQ(ReadAllLines(one), std::vector<String>{L"only"});
}

// Characters of several bytes and CR LF pairs that straddle the buffer
// boundary must come out whole.
TEST(StreamReader, CharactersAndBreaksAcrossBufferBoundaries)
{
    TempFolder temp;
    std::vector<String> expected;
    String text;
    for (int i = 0; i < 300; ++i) {
        // The i % 7 leading letters shift every later offset, and each line carries a 2-byte and a
        // 3-byte UTF-8 character plus a surrogate pair, so multi-byte sequences and UTF-16 pairs
        // land at many different positions relative to the buffer edge.
        String line = String(static_cast<std::size_t>(i % 7), L'a') + L"\x00E9\x4E2D\xD83D\xDE00" + std::to_wstring(i);
        expected.push_back(line);
        text += line + L"\r\n";
    }
    struct Case {
        const TEncoding* encoding;
        bool mark;
    };
    for (Case c : {Case{TEncoding::UTF8(), true}, Case{TEncoding::UTF8(), false}, Case{TEncoding::Unicode(), true},
                   Case{TEncoding::BigEndianUnicode(), true}}) {
        String file = temp.Write(L"b.txt", Bytes(c.encoding, text, c.mark));
        // Consecutive sizes move the boundary by one byte at a time, so some runs cut UTF-16 code
        // units, surrogate pairs and CR LF pairs in half; size 1 splits everything.
        for (int bufferSize : {1, 129, 130, 131, 4096}) {
            SCOPED_TRACE(testing::Message() << "buffer " << bufferSize << " mark " << c.mark);
            TStreamReader reader(file, c.encoding, false, bufferSize);
            EXPECT_EQ(ReadAllLines(reader), expected);
        }
    }
}

TEST(StreamReader, MarkDetectionChoosesTheEncoding)
{
    TempFolder temp;
    String utf16 = temp.Write(L"u16.txt", Bytes(TEncoding::Unicode(), L"\x00E9t\x00E9\r\nx", true));
    // ASCII is only the fallback: with detection on, the UTF-16 little-endian mark selects
    // Unicode, as CurrentEncoding confirms.
    TStreamReader detecting(utf16, TEncoding::ASCII(), true);
    EXPECT_EQ(detecting.CurrentEncoding(), TEncoding::Unicode());
    EXPECT_EQ(ReadAllLines(detecting), (std::vector<String>{L"\x00E9t\x00E9", L"x"}));

    // Without detection a mark of another encoding is just bytes.
    String utf8 = temp.Write(L"u8.txt", Bytes(TEncoding::UTF8(), L"abc", true));
    TStreamReader ascii(utf8, TEncoding::ASCII(), false);
    // With detection off, each of the three UTF-8 mark bytes is decoded by ASCII as '?'.
    EXPECT_EQ(ascii.ReadLine(), L"???abc");
    // The given encoding's own mark is skipped.
    TStreamReader own(utf8, TEncoding::UTF8(), false);
    EXPECT_EQ(own.ReadToEnd(), L"abc");
}

TEST(StreamReader, MissingFileRaisesOpenError)
{
    TempFolder temp;
    // Opening a path that does not exist must throw EFOpenError from the constructor.
    EXPECT_THROW(TStreamReader(temp / L"none.txt", TEncoding::UTF8()), EFOpenError);
}

} // namespace
