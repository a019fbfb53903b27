/*
 * Checks the text encodings against fixed byte tables: their byte-order marks, their conversion
 * both ways, and mark detection in a buffer. Each EncodingCase pairs one encoding with its
 * expected preamble and the bytes of one three-character sample, and the first test loops over
 * these cases. The other tests compare the ANSI encoding with the system's own code-page
 * conversion, feed malformed or out-of-range input, and check how GetBufferEncoding chooses
 * between a detected mark and an encoding the caller gives.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/encoding.h"

namespace {

struct EncodingCase {
    const char* name;
    const TEncoding* encoding;
    TBytes preamble;
    TBytes bytesOfSample;  // L"A\u00E9\u20AC" encoded
};

std::vector<EncodingCase> EncodingCases()
{
    return {
        {"UTF8", TEncoding::UTF8(), {0xEF, 0xBB, 0xBF}, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
        {"Unicode", TEncoding::Unicode(), {0xFF, 0xFE}, {0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20}},
        {"BigEndianUnicode", TEncoding::BigEndianUnicode(), {0xFE, 0xFF}, {0x00, 0x41, 0x00, 0xE9, 0x20, 0xAC}},
        {"ASCII", TEncoding::ASCII(), {}, {0x41, '?', '?'}},
    };
}

} // namespace

TEST(Encoding, PreambleAndBytesPerEncoding)
{
    const String sample = L"A\u00E9\u20AC";
    for (const auto& c : EncodingCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoding->GetPreamble(), c.preamble);
        EXPECT_EQ(c.encoding->GetBytes(sample), c.bytesOfSample);
        // ASCII is skipped because its '?' bytes cannot give back the original characters; its
        // decoding is checked below, where the byte 0xE9 also becomes '?'.
        if (c.encoding != TEncoding::ASCII()) {
            EXPECT_EQ(c.encoding->GetString(c.bytesOfSample), sample);
        }
    }
    EXPECT_EQ(TEncoding::ASCII()->GetString(TBytes{0x41, 0xE9}), L"A?");
}

TEST(Encoding, AnsiIsTheSystemCodePageWithoutMark)
{
    // Default and ANSI must be the same object, compared by pointer.
    EXPECT_EQ(TEncoding::Default(), TEncoding::ANSI());
    EXPECT_TRUE(TEncoding::ANSI()->GetPreamble().empty());
    const String text = L"Caf\u00E9 Kelvara";
    char expected[64];
    // The expected bytes come from the system's ANSI conversion, so the test follows whatever code
    // page the machine uses; sizeof expected is the 64-byte capacity.
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), expected, sizeof expected,
                                nullptr, nullptr);
    TBytes bytes = TEncoding::ANSI()->GetBytes(text);
    EXPECT_EQ(bytes, TBytes(expected, expected + n));
    EXPECT_EQ(TEncoding::ANSI()->GetString(bytes), text);
}

TEST(Encoding, InvalidUtf8AndOddUtf16AreSafe)
{
    // A UTF-8 sequence cut off at the end becomes U+FFFD, and an odd last byte of UTF-16 is
    // dropped. A count past the end is clamped: from index 1 with count 100 the result is "bc". A
    // start beyond a 1-byte buffer gives an empty string.
    EXPECT_EQ(TEncoding::UTF8()->GetString(TBytes{0x61, 0xC3}), L"a\uFFFD");
    EXPECT_EQ(TEncoding::Unicode()->GetString(TBytes{0x61, 0x00, 0x62}), L"a");
    EXPECT_EQ(TEncoding::UTF8()->GetString(TBytes{0x61, 0x62, 0x63}, 1, 100), L"bc");
    EXPECT_EQ(TEncoding::UTF8()->GetString(TBytes{0x61}, 5, 1), L"");
    EXPECT_TRUE(TEncoding::UTF8()->GetBytes(L"").empty());
}

TEST(Encoding, BufferEncodingDetection)
{
    struct Case {
        const char* name;
        TBytes buffer;
        const TEncoding* given;
        const TEncoding* expected;
        std::size_t markLength;
    };
    // With no encoding given, a complete mark picks the encoding and its length is returned, while
    // a partial mark or none falls back to ANSI with length 0. A given encoding is kept, and the
    // mark counts only when the buffer starts with that encoding's own preamble. ANSI has no
    // preamble, so it reports 0 even before the UTF-8 mark bytes.
    const Case cases[] = {
        {"utf8 mark", {0xEF, 0xBB, 0xBF, 0x41}, nullptr, TEncoding::UTF8(), 3},
        {"utf16le mark", {0xFF, 0xFE, 0x41, 0x00}, nullptr, TEncoding::Unicode(), 2},
        {"utf16be mark", {0xFE, 0xFF, 0x00, 0x41}, nullptr, TEncoding::BigEndianUnicode(), 2},
        {"no mark", {0x41, 0x42}, nullptr, TEncoding::ANSI(), 0},
        {"partial utf8 mark", {0xEF, 0xBB}, nullptr, TEncoding::ANSI(), 0},
        {"empty", {}, nullptr, TEncoding::ANSI(), 0},
        {"given utf8 with its mark", {0xEF, 0xBB, 0xBF, 0x41}, TEncoding::UTF8(), TEncoding::UTF8(), 3},
        {"given utf8 without mark", {0x41}, TEncoding::UTF8(), TEncoding::UTF8(), 0},
        {"given utf8, other mark stays text", {0xFF, 0xFE, 0x41}, TEncoding::UTF8(), TEncoding::UTF8(), 0},
        {"given ansi", {0xEF, 0xBB, 0xBF}, TEncoding::ANSI(), TEncoding::ANSI(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // GetBufferEncoding updates this pointer in place, and the check after the call reads the
        // result from it.
        const TEncoding* encoding = c.given;
        EXPECT_EQ(TEncoding::GetBufferEncoding(c.buffer, encoding), c.markLength);
        EXPECT_EQ(encoding, c.expected);
    }
}
