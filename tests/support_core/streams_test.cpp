/*
 * Exercises the framework's stream classes through their public calls. It covers an in-memory
 * stream's writes, in-place overwrites, seeks, zero-filled gaps, truncation and clamped byte-array
 * forms. It also covers file round trips in a temporary folder, open and create failures whose
 * messages name the path, a file stream opened read-only and copied, and a read-only stream over
 * an embedded resource. Each test builds its own streams. Results are checked either through the
 * local Content helper or through ReadFileBytes, which reads the file without the streams under
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/streams.h"
#include "temp_folder.h"

namespace {

// Copies the whole buffer from Memory() for Size() bytes, whatever the Position, so every check
// sees zero fill as well. Taking the base type lets the resource stream reuse it.
TBytes Content(TCustomMemoryStream& stream)
{
    return TBytes(stream.Memory(), stream.Memory() + stream.Size());
}

} // namespace

TEST(MemoryStream, WriteReadSeekAndSize)
{
    TMemoryStream stream;
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
    stream.WriteBuffer("abcdef", 6);
    EXPECT_EQ(stream.Size(), 6);
    EXPECT_EQ(stream.Position(), 6);

    stream.SetPosition(2);
    stream.WriteBuffer("XY", 2);  // overwrites in place
    EXPECT_EQ(Content(stream), (TBytes{'a', 'b', 'X', 'Y', 'e', 'f'}));

    // Seeking -1 from the end of six bytes lands at offset 5, so exactly one byte, 'f', remains to
    // read.
    stream.Seek(std::int64_t{-1}, TSeekOrigin::soEnd);
    char c = 0;
    EXPECT_EQ(stream.ReadData(&c, 1), 1);
    EXPECT_EQ(c, 'f');
    EXPECT_EQ(stream.ReadData(&c, 1), 0);  // at the end
    // ReadBuffer demands every requested byte, so the same one-byte read that ReadData answered
    // with 0 throws EReadError.
    EXPECT_THROW(stream.ReadBuffer(&c, 1), EReadError);

    stream.SetPosition(8);  // beyond the end: a write fills the gap with zeros
    stream.WriteBuffer("Z", 1);
    // Offsets 6 and 7 were never written. The write at 8 makes the size 9, and the gap reads back
    // as zeros.
    EXPECT_EQ(Content(stream), (TBytes{'a', 'b', 'X', 'Y', 'e', 'f', 0, 0, 'Z'}));

    stream.SetSize(3);
    // Position was 9 before shrinking to 3, so it is pulled back to the new end.
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_EQ(Content(stream), (TBytes{'a', 'b', 'X'}));
    // From Position 3, moving -4 would reach -1, which is rejected with EStreamError rather than
    // clamped to 0.
    EXPECT_THROW(stream.Seek(std::int64_t{-4}, TSeekOrigin::soCurrent), EStreamError);

    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, ByteArrayFormsClampToTheArray)
{
    TMemoryStream stream;
    TBytes source{1, 2, 3, 4, 5};
    // Offset 1 with count 3 copies 2, 3 and 4. The next call asks for 10 bytes from offset 3, but
    // the five-byte array has only 4 and 5 left, so it writes 2. Offset 9 lies past the array and
    // writes nothing.
    EXPECT_EQ(stream.Write(source, 1, 3), 3);
    EXPECT_EQ(stream.Write(source, std::int64_t{3}, std::int64_t{10}), 2);  // only two bytes beyond offset 3
    EXPECT_EQ(stream.Write(source, 9, 1), 0);
    EXPECT_EQ(Content(stream), (TBytes{2, 3, 4, 4, 5}));

    EXPECT_EQ(stream.Seek(0, 0), 0);  // the 32-bit form with a numeric origin
    TBytes target(4, 0);
    // Five bytes are available, but the read into the four-byte target starting at offset 1 is
    // clamped to the three slots left. target[0] keeps its 0.
    EXPECT_EQ(stream.Read(target, 1, 10), 3);
    EXPECT_EQ(target, (TBytes{0, 2, 3, 4}));
    // Origin 2 counts from the end, so -1 over five bytes gives 4. An origin of 7 matches no
    // origin and throws.
    EXPECT_EQ(stream.Seek(-1, 2), 4);
    EXPECT_THROW(stream.Seek(0, 7), EStreamError);
}

TEST(MemoryStream, FilesRoundTripAndReplace)
{
    TempFolder folder;
    // The non-ASCII file name puts wide-character paths through SaveToFile and LoadFromFile.
    const String path = folder.File(L"d\u00E4ta \u03A9.bin");
    TMemoryStream out;
    out.WriteBuffer("longer content", 14);
    out.SaveToFile(path);
    out.Clear();
    // The bytes include 0x00 and 0xFF, so the round trip must keep embedded zeros and high bytes.
    out.WriteBuffer("\x00\xFFok", 4);
    out.SaveToFile(path);  // replaced, not appended or overlaid
    EXPECT_EQ(ReadFileBytes(path), (std::vector<unsigned char>{0x00, 0xFF, 'o', 'k'}));

    TMemoryStream in;
    in.WriteBuffer("old", 3);
    // Loading replaces the three old bytes rather than appending to them, and rewinds Position to
    // 0.
    in.LoadFromFile(path);
    EXPECT_EQ(in.Position(), 0);
    EXPECT_EQ(Content(in), (TBytes{0x00, 0xFF, 'o', 'k'}));
}

TEST(FileStream, FailuresRaiseFileStreamErrorsNamingTheFile)
{
    TempFolder folder;
    const String missing = folder.File(L"missing.dat");
    try {
        TMemoryStream stream;
        stream.LoadFromFile(missing);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        // Only the quoted full path has to appear, so the check searches the message instead of
        // comparing all of it.
        EXPECT_NE(e.Message().find(L"Cannot open file \"" + missing + L"\""), String::npos);
    }
    // A file inside a folder that does not exist cannot be created, so saving there fails with
    // EFCreateError.
    const String unreachable = folder.File(L"no such folder\\x.dat");
    try {
        TMemoryStream().SaveToFile(unreachable);
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_NE(e.Message().find(L"Cannot create file \"" + unreachable + L"\""), String::npos);
    }
    // Both are file-stream errors and the framework's exceptions.
    EXPECT_THROW(TFileStream(missing, fmOpenRead), EFileStreamError);
    EXPECT_THROW(TFileStream(unreachable, fmCreate), Exception);
}

TEST(FileStream, ReadWriteSeekAndSize)
{
    TempFolder folder;
    const String path = folder.File(L"f.bin");
    {
        // The inner scope closes the created file before it is reopened for reading.
        TFileStream file(path, fmCreate);
        file.WriteBuffer("0123456789", 10);
        EXPECT_EQ(file.Size(), 10);
        // Position was 10 before truncating to 4, so it ends at the new end, 4.
        file.SetSize(4);
        EXPECT_EQ(file.Size(), 4);
        EXPECT_EQ(file.Position(), 4);
    }
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(file.Size(), 4);
    file.Seek(std::int64_t{1}, TSeekOrigin::soBeginning);
    char buffer[8] = {};
    // From offset 1 of four bytes only three remain. The zeroed buffer keeps a terminator for the
    // string comparison.
    EXPECT_EQ(file.ReadData(buffer, 8), 3);
    EXPECT_STREQ(buffer, "123");
    EXPECT_EQ(file.WriteData("x", 1), 0);  // opened for reading only

    TMemoryStream copy;
    // The file's Position was already at its end after the read, yet all four bytes from offset 0
    // are copied.
    EXPECT_EQ(copy.CopyFrom(file, 0), 4);  // 0 copies the whole source
    EXPECT_EQ(Content(copy), (TBytes{'0', '1', '2', '3'}));
}

TEST(ResourceStream, ReadsOwnRcdataReadOnly)
{
    // With a null module, the named RCDATA resource is looked up in the running test executable.
    // Its bytes are then exposed through the same Memory and Size as a memory stream.
    TResourceStream stream(nullptr, L"CORE_FIXTURE", RT_RCDATA);
    EXPECT_EQ(Content(stream), (TBytes{'K', 'e', 'l', 'v', 'a', 'r', 'a'}));
    char c = 0;
    stream.SetPosition(6);
    EXPECT_EQ(stream.ReadData(&c, 1), 1);
    EXPECT_EQ(c, 'a');
    // The resource bytes cannot be written, so WriteBuffer throws EStreamError instead of
    // returning a short count.
    EXPECT_THROW(stream.WriteBuffer("x", 1), EStreamError);

    TempFolder folder;
    // Saving still writes all seven resource bytes to disk.
    stream.SaveToFile(folder.File(L"out.bin"));
    EXPECT_EQ(ReadFileBytes(folder.File(L"out.bin")), (std::vector<unsigned char>{'K', 'e', 'l', 'v', 'a', 'r', 'a'}));

    try {
        TResourceStream missing(nullptr, L"NO_SUCH_RESOURCE", RT_RCDATA);
        FAIL() << "no exception";
    } catch (const EResNotFound& e) {
        // The whole message is compared, and the resource name appears in it without quotes.
        EXPECT_EQ(e.Message(), L"Resource NO_SUCH_RESOURCE not found");
    }
}
