// Malformed input gets an error reply or ends the session, never a crash,
// never a file touched outside the root.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>

#include "engine_support.h"

using namespace enginetest;

namespace {

using MalformedTest = EngineFixture;

// Lets each case list its bytes in braces.
std::vector<uint8_t> Raw(std::initializer_list<uint8_t> bytes) { return bytes; }

TEST_F(MalformedTest, BrokenFramingEndsTheSession) {
    // The first four bytes are the big-endian length. A length of 1 leaves only the type byte 17,
    // 3 leaves a two-byte id, and 0x00040001 is 262145.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"zero length", Raw({0, 0, 0, 0})},
        {"length beyond the limit", Raw({0x7F, 0xFF, 0xFF, 0xFF, 17})},
        {"just above the limit", Raw({0, 0x04, 0, 1})},
        {"no request id", Raw({0, 0, 0, 1, 17})},
        {"short request id", Raw({0, 0, 0, 3, 17, 0, 0})},
        {"second INIT", Init()},
    };
    for (const auto& [name, bytes] : cases) {
        // Each case gets a fresh session that has finished INIT, so the only fault is the case's
        // own bytes.
        StartSession(SftpLimits{});
        std::vector<uint8_t> out;
        // A false return marks a fatal error, and no reply is written for it.
        EXPECT_FALSE(session->Consume(bytes.data(), bytes.size(), out)) << name;
        EXPECT_FALSE(session->FatalReason().empty()) << name;
        EXPECT_TRUE(out.empty()) << name;
        // A broken session still reports wanting input, so a loop that keeps calling while it does
        // not will stop.
        EXPECT_TRUE(session->WantsMoreInput()) << name;  // a caller's drain loop must end
        // Once broken, always broken.
        auto more = PathRequest(17, 1, "/");
        EXPECT_FALSE(session->Consume(more.data(), more.size(), out)) << name;
    }
}

TEST_F(MalformedTest, RequestsBeforeInitEndTheSession) {
    // Built directly instead of through StartSession, so no INIT has been exchanged.
    session = std::make_unique<SftpSession>(sink);
    auto stat = PathRequest(17, 1, "/");
    std::vector<uint8_t> out;
    EXPECT_FALSE(session->Consume(stat.data(), stat.size(), out));
    EXPECT_TRUE(out.empty());
}

TEST_F(MalformedTest, TruncatedFieldsAnswerBadMessageWithTheId) {
    WriteFileBytes(InRoot(L"f.txt"), "x");
    // The open handle h gives the READ, WRITE and CLOSE cases something real to name.
    std::string h = OpenHandle("/f.txt", 3);
    sink.events.clear();
    // The framing of each case is intact, with request id 9, but a field inside runs past the
    // packet's end or overflows. The session must therefore answer STATUS (101) with BadMessage
    // for id 9 and then go on working.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"OPEN without flags", Packet(3).U32(9).Str("/f.txt").Bytes()},
        {"OPEN without attrs", Packet(3).U32(9).Str("/f.txt").U32(1).Bytes()},
        {"OPEN path longer than packet", Packet(3).U32(9).U32(1000).U8('/').Bytes()},
        {"STAT path length 2^32-1", Packet(17).U32(9).U32(0xFFFFFFFF).Bytes()},
        {"READ without length", Packet(5).U32(9).Str(h).U64(0).Bytes()},
        {"WRITE data longer than packet", Packet(6).U32(9).Str(h).U64(0).U32(100000).U8('x').Bytes()},
        {"WRITE offset overflowing", Packet(6).U32(9).Str(h).U64(0xFFFFFFFFFFFFFFFFULL).Str("x").Bytes()},
        {"SETSTAT huge extended count",
         Packet(9).U32(9).Str("/f.txt").U32(0x80000000).U32(0xFFFFFFFF).Bytes()},
        {"MKDIR truncated attrs", Packet(14).U32(9).Str("/d").U32(SftpAttributes::HasSize).U32(0).Bytes()},
        {"RENAME without new path", Packet(18).U32(9).Str("/f.txt").Bytes()},
        {"CLOSE without handle", Packet(4).U32(9).Bytes()},
        {"EXTENDED without name", Packet(200).U32(9).Bytes()},
    };
    for (const auto& [name, bytes] : cases) {
        Reply reply = Call(bytes);
        EXPECT_EQ(reply.type, 101) << name;
        EXPECT_EQ(reply.id, 9u) << name;
        EXPECT_EQ(reply.status, uint32_t(SftpStatusBadMessage)) << name;
    }
    EXPECT_TRUE(sink.events.empty());
    EXPECT_FALSE(Exists(InRoot(L"d")));
    EXPECT_EQ(ReadFileBytes(InRoot(L"f.txt")), "x");
    // The session goes on working.
    EXPECT_EQ(Call(Read(10, h, 0, 10)).data, "x");
}

TEST_F(MalformedTest, NamesThatAreNotUtf8AreRefusedBeforeAnyEvent) {
    // Each name holds bytes that are not valid UTF-8.
    const std::string names[] = {
        "/\xC0\xAF" "etc", "/\xED\xA0\x80", "/\xFF", "/caf\xE9", "/\xE2\x82", "/\xF4\x90\x80\x80",
    };
    for (const auto& name : names) {
        EXPECT_EQ(StatusOf(Open(1, name, 0x1A)), uint32_t(SftpStatusBadMessage));
        EXPECT_EQ(StatusOf(Mkdir(2, name)), uint32_t(SftpStatusBadMessage));
        EXPECT_EQ(StatusOf(PathRequest(16, 3, name)), uint32_t(SftpStatusBadMessage));
        EXPECT_EQ(StatusOf(Rename(4, "/a", name)), uint32_t(SftpStatusBadMessage));
    }
    // An embedded NUL is valid UTF-8, so this path passes decoding and is refused with
    // PermissionDenied instead of BadMessage.
    EXPECT_EQ(StatusOf(Open(5, std::string("/a\0b", 4), 0x1A)), uint32_t(SftpStatusPermissionDenied));
    EXPECT_TRUE(sink.events.empty());
}

// Deterministic mutation run: valid request streams with bytes flipped,
// lengths rewritten and bytes cut out, fed in random chunks.
TEST_F(MalformedTest, MutatedStreamsNeverCrashOrEscape) {
    WriteFileBytes(InRoot(L"f.txt"), "0123456789");
    CreateDirectoryW(InRoot(L"d").c_str(), nullptr);
    const std::vector<uint8_t> seeds[] = {
        Open(1, "/f.txt", 1), Open(2, "/n.txt", 0x1A), Read(3, "1", 0, 100), Write(4, "1", 2, "ab"),
        PathRequest(17, 5, "/f.txt"), PathRequest(11, 6, "/d"), HandleRequest(12, 7, "2"),
        Mkdir(8, "/d/e"), Rename(9, "/n.txt", "/m.txt"), PathRequest(13, 10, "/m.txt"),
        PathRequest(15, 11, "/d/e"), Setstat(12, "/f.txt", SftpAttributes{}), Close(13, "1"),
        PathRequest(16, 14, "../.."), Extended(15, "limits@openssh.com"),
    };
    // A fixed seed makes every run replay the same 400 streams.
    std::mt19937 rng(20240601);
    size_t fatal = 0;
    for (int round = 0; round < 400; ++round) {
        StartSession(SftpLimits{});
        std::vector<uint8_t> stream;
        for (int i = 0; i < 8; ++i) {
            const auto& seed = seeds[rng() % std::size(seeds)];
            stream.insert(stream.end(), seed.begin(), seed.end());
        }
        // Makes one to six mutations: replace a byte, flip one bit, erase 1 to 8 bytes, or
        // overwrite up to four bytes with a big-endian 0xFFFFFFFF or a value under 300000.
        int mutations = 1 + rng() % 6;
        for (int m = 0; m < mutations && !stream.empty(); ++m) {
            size_t at = rng() % stream.size();
            switch (rng() % 4) {
                case 0: stream[at] = static_cast<uint8_t>(rng()); break;
                case 1: stream[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
                case 2: stream.erase(stream.begin() + at, stream.begin() + std::min(stream.size(), at + 1 + rng() % 8)); break;
                case 3: {
                    uint32_t v = rng() % 2 ? 0xFFFFFFFF : rng() % 300000;
                    for (int k = 0; k < 4 && at + k < stream.size(); ++k) stream[at + k] = uint8_t(v >> (24 - 8 * k));
                    break;
                }
            }
        }
        std::vector<uint8_t> out;
        size_t pos = 0;
        bool alive = true;
        while (pos < stream.size() && alive) {
            // Chunks of 1 to 64 bytes make packets straddle Consume calls.
            size_t n = std::min(stream.size() - pos, size_t{1} + rng() % 64);
            alive = session->Consume(stream.data() + pos, n, out);
            while (alive && !session->WantsMoreInput()) alive = session->Consume(nullptr, 0, out);
            pos += n;
        }
        if (!alive) ++fatal;
        ParseReplies(out);  // whatever came back is well formed
        // Stops at the first round that broke an expectation and names that round.
        ASSERT_FALSE(HasFailure()) << "round " << round;
    }
    session.reset();
    // At least one round must end the session, which shows that the mutations reach the fatal
    // paths.
    EXPECT_GT(fatal, 0u);
    // The file outside the root must still hold its content after all rounds.
    EXPECT_EQ(ReadFileBytes(outside + L"\\secret.txt"), "secret");
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((tmp.path() + L"\\*").c_str(), &fd);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> top;
    do {
        if (wcscmp(fd.cFileName, L".") && wcscmp(fd.cFileName, L"..")) top.push_back(fd.cFileName);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    // Any third top-level entry in the temporary folder means something was written outside the
    // root.
    EXPECT_EQ(top.size(), 2u) << "something was created beside the root";
}

}  // namespace
