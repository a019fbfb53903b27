// Pipelined and coalesced READ/WRITE: every request answered once, in
// order, and the bytes on disk exactly what the client sent.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>

#include "engine_support.h"

using namespace enginetest;

namespace {

enum : uint32_t { kRead = 1, kWrite = 2, kCreat = 8, kTrunc = 0x10 };
constexpr uint8_t kFstat = 8;

using TransferTest = EngineFixture;

// Same seed gives the same bytes, so each test can rebuild its expected content; each byte keeps
// only the low 8 bits of one mt19937 output.
std::string Pattern(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

TEST_F(TransferTest, PipelinedWritesEachGetTheirReplyInOrder) {
    std::string h = OpenHandle("/up.bin", kWrite | kCreat | kTrunc);
    // 64 slices of 32768 bytes, 2097152 bytes in all, one slice for each write in the burst.
    std::string content = Pattern(64 * 32768, 1);
    std::vector<uint8_t> burst;
    for (uint32_t i = 0; i < 64; ++i) {
        auto w = Write(1000 + i, h, uint64_t{i} * 32768, content.substr(i * 32768, 32768));
        burst.insert(burst.end(), w.begin(), w.end());
    }
    // All 64 writes go out in one buffer, so replies must come back one per id and in the order
    // sent.
    auto replies = Send(burst);
    ASSERT_EQ(replies.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(replies[i].id, 1000 + i);
        EXPECT_EQ(replies[i].status, 0u);
    }
    // The size is checked through the still-open handle, before Close, so the bytes must already
    // be visible without closing.
    EXPECT_EQ(Call(HandleRequest(kFstat, 1, h)).attrs.size, content.size());
    EXPECT_EQ(StatusOf(Close(2, h)), 0u);
    EXPECT_EQ(ReadFileBytes(InRoot(L"up.bin")), content);
}

// Random request sizes, gaps, rewrites and two handles interleaved: the
// batches must break wherever the requests stop being contiguous.
TEST_F(TransferTest, CoalescedWritesMatchAPlainModelOfTheFile) {
    std::mt19937 rng(7);
    std::string a = OpenHandle("/a.bin", kRead | kWrite | kCreat);
    std::string b = OpenHandle("/b.bin", kWrite | kCreat);
    std::string modelA, modelB;
    uint64_t nextA = 0, nextB = 0;
    uint32_t id = 1;
    for (int burst = 0; burst < 20; ++burst) {
        std::vector<uint8_t> bytes;
        size_t expected = 0;
        for (int i = 0; i < 40; ++i) {
            // About three writes in four go to a, so runs on a are long enough to coalesce, while
            // b breaks them in between.
            bool toA = rng() % 4 != 0;
            uint64_t& next = toA ? nextA : nextB;
            std::string& model = toA ? modelA : modelB;
            uint64_t offset = next;
            switch (rng() % 6) {
                // Offset drawn from 0 to the current model size, so it overlaps bytes already
                // written or lands exactly at the end.
                case 0: offset = rng() % (model.size() + 1); break;           // rewrite
                // Up to 4999 bytes past the end, leaving a hole that must read back as zeros.
                case 1: offset = model.size() + rng() % 5000; break;          // gap
                default: break;                                               // contiguous
            }
            // Length 0 to 69999; a zero-length write still needs its own reply, as counted by
            // expected.
            std::string data = Pattern(rng() % 70000, id);
            // Growing with '\0' makes the model hold zeros in any gap, matching what the file
            // holds after a write past its end.
            if (model.size() < offset + data.size()) model.resize(offset + data.size(), '\0');
            model.replace(offset, data.size(), data);
            // The next contiguous offset for this handle follows this write, so the default case
            // continues it and lets the engine join the two.
            next = offset + data.size();
            auto w = Write(id++, toA ? a : b, offset, data);
            bytes.insert(bytes.end(), w.begin(), w.end());
            ++expected;
        }
        auto replies = Send(bytes);
        ASSERT_EQ(replies.size(), expected);
        for (const auto& r : replies) EXPECT_EQ(r.status, 0u);
        // Reads see everything written so beyond (no write-behind).
        Reply check = Call(Read(id++, a, 0, 4096));
        EXPECT_EQ(check.data, modelA.substr(0, 4096));
    }
    EXPECT_EQ(StatusOf(Close(id++, a)), 0u);
    EXPECT_EQ(StatusOf(Close(id++, b)), 0u);
    EXPECT_EQ(ReadFileBytes(InRoot(L"a.bin")), modelA);
    EXPECT_EQ(ReadFileBytes(InRoot(L"b.bin")), modelB);
}

TEST_F(TransferTest, PipelinedReadsReturnTheFileAndThenEof) {
    // 307217 bytes; the 12 reads below ask for 393216, so read 9 (start 294912) gets 12305 bytes
    // and reads 10 and 11 start past the end.
    std::string content = Pattern(300 * 1024 + 17, 3);
    WriteFileBytes(InRoot(L"down.bin"), content);
    std::string h = OpenHandle("/down.bin", kRead);
    std::vector<uint8_t> burst;
    const uint32_t chunk = 32768;
    const uint32_t count = 12;  // 384 KiB asked for: the last ones short or at the end
    for (uint32_t i = 0; i < count; ++i) {
        auto r = Read(500 + i, h, uint64_t{i} * chunk, chunk);
        burst.insert(burst.end(), r.begin(), r.end());
    }
    auto replies = Send(burst);
    ASSERT_EQ(replies.size(), count);
    std::string got;
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(replies[i].id, 500 + i);
        uint64_t start = uint64_t{i} * chunk;
        // A read starting at or past the end gets the reply type paired with the EOF status; any
        // other read gets a reply carrying data.
        if (start >= content.size()) {
            EXPECT_EQ(replies[i].type, 101);
            EXPECT_EQ(replies[i].status, uint32_t(SftpStatusEof));
        } else {
            EXPECT_EQ(replies[i].type, 103);
            got += replies[i].data;
        }
    }
    EXPECT_EQ(got, content);
    // Non-contiguous and overlapping reads in one buffer.
    auto mixed = Send(Concat({Read(1, h, 100, 10), Read(2, h, 5, 10), Read(3, h, 15, 10), Read(4, h, 14, 3)}));
    ASSERT_EQ(mixed.size(), 4u);
    EXPECT_EQ(mixed[0].data, content.substr(100, 10));
    EXPECT_EQ(mixed[1].data, content.substr(5, 10));
    EXPECT_EQ(mixed[2].data, content.substr(15, 10));
    EXPECT_EQ(mixed[3].data, content.substr(14, 3));
}

TEST_F(TransferTest, OversizedReadsAreShortenedToTheLimit) {
    std::string content = Pattern(600000, 4);
    WriteFileBytes(InRoot(L"big.bin"), content);
    std::string h = OpenHandle("/big.bin", kRead);
    Reply reply = Call(Read(1, h, 0, 0xFFFFFFFF));
    ASSERT_EQ(reply.type, 103);
    // The requested length is clamped, and the reply holds only the first 261120 bytes even though
    // the file is longer.
    EXPECT_EQ(reply.data, content.substr(0, 261120));
}

TEST_F(TransferTest, LargeUploadAndDownloadRoundTrip) {
    // 9449529 bytes: 36 full chunks of 261120 plus a last write of 49209 bytes, so the single
    // burst sends 37 writes.
    std::string content = Pattern(9 * 1024 * 1024 + 12345, 5);
    const size_t chunk = 261120;
    std::string up = OpenHandle("/large.bin", kWrite | kCreat | kTrunc);
    uint32_t id = 1;
    for (size_t offset = 0; offset < content.size();) {
        std::vector<uint8_t> burst;
        size_t count = 0;
        for (int i = 0; i < 64 && offset < content.size(); ++i, ++count) {
            // substr stops at the end of content, so the last chunk is short rather than padded.
            auto w = Write(id++, up, offset, content.substr(offset, chunk));
            burst.insert(burst.end(), w.begin(), w.end());
            offset += chunk;
        }
        auto replies = Send(burst);
        ASSERT_EQ(replies.size(), count);
        for (const auto& r : replies) ASSERT_EQ(r.status, 0u);
    }
    EXPECT_EQ(StatusOf(Close(id++, up)), 0u);

    std::string down = OpenHandle("/large.bin", kRead);
    std::string got;
    for (uint64_t offset = 0;;) {
        std::vector<uint8_t> burst;
        for (int i = 0; i < 32; ++i) {
            // The second burst starts at 8355840; its read 4 gets the 49209-byte tail and read 5
            // onward get EOF, which ends the loop.
            auto r = Read(id++, down, offset + uint64_t(i) * chunk, chunk);
            burst.insert(burst.end(), r.begin(), r.end());
        }
        auto replies = Send(burst);
        ASSERT_EQ(replies.size(), 32u);
        bool eof = false;
        for (const auto& r : replies) {
            if (r.type == 101) {
                EXPECT_EQ(r.status, uint32_t(SftpStatusEof));
                eof = true;
            } else {
                got += r.data;
            }
        }
        offset += 32 * chunk;
        if (eof) break;
    }
    EXPECT_EQ(got.size(), content.size());
    EXPECT_TRUE(got == content);
}

// The same byte stream fed whole, byte by byte and in random chunks gives
// the same replies: partial packets wait for their rest.
TEST_F(TransferTest, PacketsSplitAcrossConsumeCallsAreReassembled) {
    WriteFileBytes(InRoot(L"f.txt"), "0123456789");
    auto stream = Concat({Write(1, "1", 0, "ab"), Write(2, "1", 2, "cd"), Read(3, "1", 0, 4),
                          PathRequest(17, 4, "/f.txt"), Write(5, "1", 10, std::string(5000, 'z')),
                          Read(6, "1", 9, 3), Close(7, "1")});
    std::vector<std::vector<Reply>> results;
    std::mt19937 rng(11);
    for (int mode = 0; mode < 3; ++mode) {
        WriteFileBytes(InRoot(L"f.txt"), "0123456789");
        // A new session per mode, with f.txt restored just before, so all three runs start from
        // identical state.
        StartSession(SftpLimits{});
        std::string h = OpenHandle("/f.txt", kRead | kWrite);
        ASSERT_EQ(h, "1");
        std::vector<uint8_t> out;
        size_t pos = 0;
        while (pos < stream.size()) {
            // Mode 0 feeds the stream whole, mode 1 one byte at a time, mode 2 in random pieces of
            // 1 to 700 bytes.
            size_t n = mode == 0 ? stream.size() : mode == 1 ? 1 : 1 + rng() % 700;
            n = std::min(n, stream.size() - pos);
            ASSERT_TRUE(session->Consume(stream.data() + pos, n, out));
            pos += n;
        }
        // Once the whole stream is consumed nothing is left pending, so the session asks for more
        // input.
        EXPECT_TRUE(session->WantsMoreInput());
        results.push_back(ParseReplies(out));
    }
    ASSERT_EQ(results[0].size(), 7u);
    EXPECT_EQ(results[0][2].data, "abcd");
    EXPECT_EQ(results[0][5].data, "9zz");
    for (int mode = 1; mode < 3; ++mode) {
        ASSERT_EQ(results[mode].size(), results[0].size());
        for (size_t i = 0; i < results[0].size(); ++i) {
            EXPECT_EQ(results[mode][i].id, results[0][i].id);
            EXPECT_EQ(results[mode][i].status, results[0][i].status);
            EXPECT_EQ(results[mode][i].data, results[0][i].data);
        }
    }
}

TEST_F(TransferTest, AFullOutputBufferPausesParsingUntilFlushed) {
    SftpLimits limits;
    // With a 100 KiB high-water mark, 64 replies of 32 KiB cannot all be emitted in one Consume
    // call.
    limits.outputHighWater = 100 * 1024;
    StartSession(limits);
    std::string content = Pattern(2 * 1024 * 1024, 8);
    WriteFileBytes(InRoot(L"f.bin"), content);
    std::string h = OpenHandle("/f.bin", kRead);
    std::vector<uint8_t> burst;
    for (uint32_t i = 0; i < 64; ++i) {
        auto r = Read(i, h, uint64_t{i} * 32768, 32768);
        burst.insert(burst.end(), r.begin(), r.end());
    }
    std::vector<uint8_t> out;
    ASSERT_TRUE(session->Consume(burst.data(), burst.size(), out));
    // Output reached the limit with requests still unanswered, so the session stops asking for
    // input until drained.
    EXPECT_FALSE(session->WantsMoreInput());
    EXPECT_LT(out.size(), content.size());  // not everything at once
    std::string got;
    int rounds = 0;
    for (;;) {
        for (const auto& r : ParseReplies(out)) got += r.data;
        // Each round may overshoot the high-water mark, but by no more than 64 KiB.
        EXPECT_LE(out.size(), limits.outputHighWater + 64 * 1024);
        out.clear();
        if (session->WantsMoreInput()) break;
        // An empty Consume call resumes the paused requests; rounds counts how many such calls
        // were needed.
        ASSERT_TRUE(session->Consume(nullptr, 0, out));
        ++rounds;
    }
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(got, content);
}

TEST_F(TransferTest, AFailedBatchReportsTheErrorOnEachOfItsRequests) {
    SftpLimits anyGap;
    // Without this the gap check would refuse the far write before any WriteFile was tried.
    anyGap.maxWriteGap = UINT64_MAX;  // let the write itself fail
    StartSession(anyGap);
    std::string h = OpenHandle("/f.bin", kWrite | kCreat);
    // Past what any file system allows: the one WriteFile of the batch fails.
    const uint64_t beyond = 0x7FFFFFFFFFFF0000ULL;
    // Write 2 starts exactly where write 1 ends, so both form one batch and share its failure;
    // write 3 at offset 0 starts a new batch and succeeds.
    auto replies = Send(Concat({Write(1, h, beyond, "abc"), Write(2, h, beyond + 3, "def"), Write(3, h, 0, "ok")}));
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_NE(replies[0].status, 0u);
    EXPECT_EQ(replies[1].status, replies[0].status);
    EXPECT_EQ(replies[2].status, 0u);
    EXPECT_EQ(StatusOf(Close(4, h)), 0u);
    // Only write 3 reached the file, so it holds exactly "ok".
    EXPECT_EQ(ReadFileBytes(InRoot(L"f.bin")), "ok");
}

// A write far past the end would make the file system allocate and zero
// the whole gap: refused, the file untouched; a moderate gap still works,
// measured from the end of the file at the time of the write.
TEST_F(TransferTest, AWriteFarPastTheEndOfTheFileIsRefused) {
    SftpLimits limits;
    limits.maxWriteGap = 1000;
    StartSession(limits);
    WriteFileBytes(InRoot(L"f.bin"), "0123456789");
    std::string h = OpenHandle("/f.bin", kWrite);
    // The file is 10 bytes, so offset 1011 leaves a gap of 1001, one more than the limit.
    EXPECT_EQ(StatusOf(Write(1, h, 10 + 1001, "far")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(Write(2, h, uint64_t{1} << 40, "very far")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(ReadFileBytes(InRoot(L"f.bin")), "0123456789");
    // Gap of exactly 1000 is allowed; the file grows to 1014 bytes.
    EXPECT_EQ(StatusOf(Write(3, h, 10 + 1000, "edge")), 0u);
    // Offset 2014 is again a gap of 1000, now measured from 1014, giving a final size of 2018.
    EXPECT_EQ(StatusOf(Write(4, h, 1014 + 1000, "next")), 0u);  // measured from the new end
    EXPECT_EQ(StatusOf(Close(5, h)), 0u);
    std::string data = ReadFileBytes(InRoot(L"f.bin"));
    EXPECT_EQ(data.size(), 2018u);
    EXPECT_EQ(data.substr(1010, 4), "edge");
    EXPECT_EQ(data.substr(2014), "next");

    // The default bound: a pipelining client's gaps pass, a huge offset does not.
    StartSession(SftpLimits{});
    h = OpenHandle("/g.bin", kWrite | kCreat);
    // A 4 MiB gap passes under the default limits, and the file ends at 4 MiB plus the 5 bytes of
    // "ahead".
    EXPECT_EQ(StatusOf(Write(6, h, 4 * 1024 * 1024, "ahead")), 0u);
    EXPECT_EQ(StatusOf(Write(7, h, uint64_t{1} << 40, "far")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(Close(8, h)), 0u);
    EXPECT_EQ(ReadFileBytes(InRoot(L"g.bin")).size(), 4u * 1024 * 1024 + 5);
}

}  // namespace
