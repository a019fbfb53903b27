// Field reading and the strict UTF-8 conversion names go through.
#include <gtest/gtest.h>

#include "sftpkit/sftp_utf8.h"
#include "sftpkit/sftp_wire.h"

namespace {

// Each pair must convert both ways exactly. The cases run from one to four UTF-8 bytes, up to
// U+10FFFF, which UTF-16 holds as a surrogate pair. U+FFFD itself is ordinary text here and must
// round-trip.
TEST(Utf8, ValidTextRoundTrips) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"", L""},
        {"plain.txt", L"plain.txt"},
        {"\xC3\xBC" "ber", L"\u00fcber"},
        {"\xE6\x96\x87\xE4\xBB\xB6", L"\u6587\u4ef6"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        {"\xEF\xBF\xBD", L"\uFFFD"},
    };
    for (const auto& [utf8, utf16] : cases) {
        std::wstring wide;
        EXPECT_TRUE(sftp::Utf8ToUtf16(utf8, wide)) << utf8;
        EXPECT_EQ(wide, utf16);
        std::string back;
        EXPECT_TRUE(sftp::Utf16ToUtf8(utf16, back));
        EXPECT_EQ(back, utf8);
    }
}

TEST(Utf8, MalformedTextIsRefused) {
    const std::string cases[] = {
        "\x80",                  // lone continuation byte
        "\xC0\xAF",              // overlong "/"
        "\xE0\x80\xAF",          // overlong "/"
        "\xF0\x80\x80\xAF",      // overlong "/"
        "\xC1\xBF",              // overlong
        "\xED\xA0\x80",          // encoded surrogate
        "\xED\xBF\xBF",          // encoded surrogate
        "\xF4\x90\x80\x80",      // above U+10FFFF
        "\xF8\x88\x80\x80\x80",  // five-byte form
        "\xFF",
        "\xFE",
        "\xE2\x82",              // truncated
        "abc\xC3",               // truncated at the end
        "\xC3\x28",              // bad continuation
    };
    for (const auto& bad : cases) {
        std::wstring wide;
        EXPECT_FALSE(sftp::Utf8ToUtf16(bad, wide)) << "accepted byte sequence of length " << bad.size();
    }
    // The reverse direction refuses unpaired surrogates: a lone high one at the end, a lone low
    // one, and a high one followed by an ordinary character.
    std::string narrow;
    EXPECT_FALSE(sftp::Utf16ToUtf8(std::wstring(1, wchar_t(0xD800)), narrow));
    EXPECT_FALSE(sftp::Utf16ToUtf8(std::wstring(1, wchar_t(0xDC00)) + L"x", narrow));
    EXPECT_FALSE(sftp::Utf16ToUtf8(L"x" + std::wstring(1, wchar_t(0xD83D)) + L"y", narrow));
}

TEST(PacketReader, ReadsPastTheEndFailOnceAndYieldNothing) {
    // The big-endian length prefix says 9, but only 2 bytes follow. String must yield nothing
    // rather than the two bytes, and later numeric reads return 0 while the reader stays failed.
    const uint8_t data[] = {0, 0, 0, 9, 'a', 'b'};  // string claims 9 bytes, has 2
    sftp::PacketReader r(data, sizeof data);
    EXPECT_TRUE(r.String().empty());
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U64(), 0u);

    // Per the comment, the extended count claims the largest 32-bit value with no pairs after it.
    // Attributes must end in the failed state rather than trust that count.
    const uint8_t huge[] = {0x80, 0, 0, 0x0D, 0xFF, 0xFF, 0xFF, 0xFF};  // attrs: extended, count 2^32-1
    sftp::PacketReader attrs(huge, sizeof huge);
    attrs.Attributes();
    EXPECT_TRUE(attrs.failed());
}

TEST(PacketWriter, LengthCoversTheWholePacket) {
    std::vector<uint8_t> out{9, 9};  // earlier content stays
    {
        sftp::PacketWriter w(out, 101);
        w.U32(7);
        w.String("abc");
    }
    // The size is the 2 earlier bytes, a 4-byte length, the type byte, the U32, and the string as
    // a 4-byte length plus 3 bytes. The length field holds 12 = 1 + 4 + 4 + 3, everything after
    // itself. These checks run only after the writer's scope has closed.
    ASSERT_EQ(out.size(), 2u + 4 + 1 + 4 + 4 + 3);
    EXPECT_EQ(sftp::GetU32(out.data() + 2), 12u);
    EXPECT_EQ(out[6], 101);
}

}  // namespace
