/*
 * Checks the helpers that store a string list as XOR-scrambled text, load it back, XOR an
 * in-memory stream, and split text at a separator. Scrambled builds the expected stored bytes by
 * XOR-ing a plain byte table with one key byte. ReadLikeTheServer reads files the way the server
 * and the uninstaller do: it loads the whole file, unscrambles it in memory, then loads lines.
 * Saved files are compared both to fixed bytes and to that reader, so the writer, the loader and
 * the server path must all keep one format. TempFolder supplies scratch file paths.
 */
#include <gtest/gtest.h>

#include "support/xorfile.h"
#include "temp_folder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// XORs every plain byte with one key byte. plain is taken by value, so the caller's table stays
// unchanged.
Bytes Scrambled(Bytes plain, std::uint8_t key)
{
    for (auto& b : plain) b ^= key;
    return plain;
}

std::vector<String> Lines(const TStrings& list)
{
    std::vector<String> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
}

void Fill(TStrings& list, const std::vector<String>& lines)
{
    for (const auto& line : lines) list.Add(line);
}

// The server's and the uninstaller's reader: whole file, unscramble, then
// the one-argument load (a mark selects UTF-8, else the ANSI code page).
std::vector<String> ReadLikeTheServer(const String& path, const TXorKey& key)
{
    TMemoryStream stream;
    stream.LoadFromFile(path);
    // The stream is unscrambled before LoadFromStream, since the load picks the encoding from the
    // leading mark and would otherwise see only scrambled bytes.
    XorMemoryStream(stream, key);
    TStringList lines;
    lines.LoadFromStream(stream);
    return Lines(lines);
}

// Two lines A=1 and B=2, in plain form.
const Bytes TwoLinesPlain{0xEF, 0xBB, 0xBF, 0x41, 0x3D, 0x31, 0x0D, 0x0A, 0x42, 0x3D, 0x32, 0x0D, 0x0A};

} // namespace

TEST(ScrambledFile, StoredFormIsByteForByteTheXoredUtf8Text)
{
    TempFolder folder;
    // The test expects a default-constructed key to scramble with ScrambleKey.
    const TXorKey key{};
    TStringList lines;
    Fill(lines, {L"A=1", L"B=2"});

    auto stream = StringsToXorStream(lines, key);
    // StringsToXorStream must yield exactly the bytes that SaveStringsXored writes, so both the
    // in-memory form and the file form are checked against one table.
    EXPECT_EQ(Bytes(stream->Memory(), stream->Memory() + stream->Size()), Scrambled(TwoLinesPlain, ScrambleKey));

    const String path = folder.File(L"kelvara.dat");
    EXPECT_EQ(SaveStringsXored(lines, path, key), 0);
    EXPECT_EQ(ReadFileBytes(path), Scrambled(TwoLinesPlain, ScrambleKey));

    // And a file made from the same bytes reads back as the two lines.
    const String fixture = folder.File(L"fixture.dat");
    // The fixture is written as raw bytes, so reading it tests the loader against the fixed format
    // rather than against the saver.
    WriteFileBytes(fixture, Scrambled(TwoLinesPlain, ScrambleKey));
    TStringList loaded;
    EXPECT_EQ(LoadStringsXored(fixture, loaded, key), 0);
    EXPECT_EQ(Lines(loaded), (std::vector<String>{L"A=1", L"B=2"}));
    // Both readers must agree, so that what these helpers write is what the server and the
    // uninstaller read.
    EXPECT_EQ(ReadLikeTheServer(fixture, key), (std::vector<String>{L"A=1", L"B=2"}));
}

TEST(ScrambledFile, DefaultKeyHidesEveryByteOfTheText)
{
    TempFolder folder;
    TStringList lines;
    Fill(lines, {L"A=1", L"B=2"});
    const String path = folder.File(L"kelvara.dat");
    ASSERT_EQ(SaveStringsXored(lines, path, TXorKey{}), 0);
    const Bytes stored = ReadFileBytes(path);
    ASSERT_EQ(stored.size(), TwoLinesPlain.size());
    // Each stored byte must differ from the plain byte at the same index, so no character of the
    // text shows through.
    for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_NE(stored[i], TwoLinesPlain[i]) << "byte " << i;
    TStringList loaded;
    EXPECT_EQ(LoadStringsXored(path, loaded, TXorKey{}), 0);
    EXPECT_EQ(Lines(loaded), (std::vector<String>{L"A=1", L"B=2"}));
}

TEST(ScrambledFile, EmptyListIsTheMarkAlone)
{
    TempFolder folder;
    const TXorKey key{0x5C};
    const String path = folder.File(L"empty.dat");
    EXPECT_EQ(SaveStringsXored(TStringList(), path, key), 0);
    // With no lines the file still carries the three-byte mark, each byte XOR-ed with 0x5C.
    EXPECT_EQ(ReadFileBytes(path), (Bytes{0xEF ^ 0x5C, 0xBB ^ 0x5C, 0xBF ^ 0x5C}));
    TStringList loaded;
    // The stale line checks that loading replaces the list's content instead of appending to it.
    loaded.Add(L"stale");
    EXPECT_EQ(LoadStringsXored(path, loaded, key), 0);
    EXPECT_EQ(loaded.Count(), 0);
    EXPECT_TRUE(ReadLikeTheServer(path, key).empty());
}

TEST(ScrambledFile, RoundTripsRecordsThroughRealFiles)
{
    TempFolder folder;
    const TXorKey key{};
    const std::vector<String> records = {
        L"SOFTWARENAME=Kelvara",
        L"INSTALLDIRECTORY=C:\\a=b",
        L"RESOURCE=C:\\Programme\\K\u00E4lvara \u00C9t\u00E9\\kelvara.exe",
        L"LNKFILE=C:\\\u0414\u0435\u0441\u043A\u0442\u043E\u043F\\\u4E2D\u6587.lnk",
        L"REGKEYHOME=meonly;Software\\Kelvara",
        L"EMPTY=",
        L"",
    };
    TStringList lines;
    Fill(lines, records);
    // A non-ASCII file name checks that the path reaches the file system intact on both save and
    // load.
    const String path = folder.File(L"uninstall \u00E9.dat");
    SaveStringsXored(lines, path, key);

    TStringList loaded;
    EXPECT_EQ(LoadStringsXored(path, loaded, key), 0);
    EXPECT_EQ(Lines(loaded), records);
    EXPECT_EQ(ReadLikeTheServer(path, key), records);

    auto pairs = StringListToPairs(loaded, L'=');
    // The empty last record also becomes a pair with empty key and value, so the pair count equals
    // the number of records.
    ASSERT_EQ(pairs->GetCount(), static_cast<int>(records.size()));
    // "INSTALLDIRECTORY=C:\\a=b" keeps "C:\\a=b" whole, because the split happens at the first
    // '='.
    EXPECT_EQ(pairs->GetValue(pairs->IndexOfKey(L"INSTALLDIRECTORY")), L"C:\\a=b");
    EXPECT_EQ(pairs->GetValue(pairs->IndexOfKey(L"RESOURCE")), L"C:\\Programme\\K\u00E4lvara \u00C9t\u00E9\\kelvara.exe");
    EXPECT_EQ(pairs->IndexOfKey(L"EMPTY"), 5);

    // Writing again replaces the whole file.
    TStringList shorter;
    shorter.Add(L"X=1");
    // Saving the one-line list must leave no trace of the longer content written before.
    SaveStringsXored(shorter, path, key);
    EXPECT_EQ(ReadLikeTheServer(path, key), (std::vector<String>{L"X=1"}));
}

TEST(ScrambledFile, MissingOrUnwritableFiles)
{
    TempFolder folder;
    const TXorKey key{};
    TStringList lines;
    lines.Add(L"kept");
    // A missing file gives -1 and leaves the list untouched.
    EXPECT_EQ(LoadStringsXored(folder.File(L"missing.dat"), lines, key), -1);
    EXPECT_EQ(Lines(lines), (std::vector<String>{L"kept"}));
    // Failing to create the file is reported by an exception, not by a return code.
    EXPECT_THROW(SaveStringsXored(lines, folder.File(L"no folder\\x.dat"), key), EFileStreamError);
}

TEST(ScrambledFile, AnotherKeyGivesNoKnownKeys)
{
    TempFolder folder;
    TStringList lines;
    lines.Add(L"REGKEYHOME=allusers;Software\\Kelvara");
    const String path = folder.File(L"kelvara.dat");
    SaveStringsXored(lines, path, TXorKey{});
    // The wrong key differs from ScrambleKey in its lowest bit only, and even that must keep the
    // known key name from being recovered.
    auto wrong = ReadLikeTheServer(path, TXorKey{static_cast<std::uint8_t>(ScrambleKey ^ 0x01)});
    TStringList wrongLines;
    Fill(wrongLines, wrong);
    EXPECT_EQ(StringListToPairs(wrongLines, L'=')->IndexOfKey(L"REGKEYHOME"), -1);
}

TEST(ScrambledFile, XorTwiceRestoresAndKeepsSizeAndPosition)
{
    TMemoryStream stream;
    // Writes five bytes, including a leading zero byte, and sets the position mid-stream to check
    // that XorMemoryStream covers the whole buffer and not just the part from the position onward.
    stream.WriteBuffer("\x00\x01\xFEzz", 5);
    stream.SetPosition(2);
    const TXorKey key{0xA5};
    EXPECT_EQ(XorMemoryStream(stream, key), 0);
    // Worked example: 0x00 ^ 0xA5 = 0xA5, 0x01 ^ 0xA5 = 0xA4 and 0xFE ^ 0xA5 = 0x5B. The XOR
    // starts at byte 0 even though the position is 2.
    EXPECT_EQ(Bytes(stream.Memory(), stream.Memory() + 5), (Bytes{0xA5, 0xA4, 0x5B, 'z' ^ 0xA5, 'z' ^ 0xA5}));
    EXPECT_EQ(stream.Size(), 5);
    // Size and position stay as they were, so a caller can go on reading from where it was.
    EXPECT_EQ(stream.Position(), 2);
    XorMemoryStream(stream, key);
    EXPECT_EQ(Bytes(stream.Memory(), stream.Memory() + 5), (Bytes{0x00, 0x01, 0xFE, 'z', 'z'}));

    TMemoryStream empty;
    // An empty stream returns 0 and stays empty.
    EXPECT_EQ(XorMemoryStream(empty, key), 0);
    EXPECT_EQ(empty.Size(), 0);
}

TEST(SplitToStringList, CutsAtEverySeparator)
{
    struct Case {
        const wchar_t* text;
        std::vector<String> parts;
    };
    const Case cases[] = {
        {L"allusers;Software\\Kelvara", {L"allusers", L"Software\\Kelvara"}},
        {L"a;;b", {L"a", L"", L"b"}},
        {L";a", {L"", L"a"}},
        {L"a;", {L"a", L""}},
        {L";", {L"", L""}},
        {L"abc", {L"abc"}},
        {L"", {}},
        {L" a ; b ", {L" a ", L" b "}},
        {L"meonly;Software\\Kelvara;", {L"meonly", L"Software\\Kelvara", L""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(String(c.text)));
        // Each separator starts a new part, so leading, trailing and doubled separators give empty
        // parts, while empty text gives no part at all. Spaces are kept.
        auto parts = SplitToStringList(c.text, L';');
        EXPECT_EQ(Lines(*parts), c.parts);
    }
    // Case-sensitive: a letter separator does not match its other case.
    EXPECT_EQ(Lines(*SplitToStringList(L"aXbxc", L'x')), (std::vector<String>{L"aXb", L"c"}));
}
