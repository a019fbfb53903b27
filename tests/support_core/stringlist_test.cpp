/*
 * Exercises the framework's string list in several areas. These are index-checked editing,
 * splitting text at CR, LF and CR LF while joining with CR LF, and case-insensitive lookup. They
 * also include saving and loading through streams and files in several encodings, with or without
 * a byte-order mark. Lines flattens a list into a vector so whole contents compare at once,
 * Content copies a memory stream's bytes, and Fill writes bytes and then rewinds. Case tables run
 * in loops, with SCOPED_TRACE naming the failing case.
 */
#include <gtest/gtest.h>

#include "framework/classes.h"
#include "temp_folder.h"

namespace {

// Reads through operator[] from 0 to Count()-1, so an empty list gives an empty vector.
std::vector<String> Lines(const TStrings& list)
{
    std::vector<String> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
}

TBytes Content(TMemoryStream& stream)
{
    return TBytes(stream.Memory(), stream.Memory() + stream.Size());
}

// The rewind matters because LoadFromStream starts at the current position, which after writing
// would be the end.
void Fill(TMemoryStream& stream, const TBytes& bytes)
{
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
}

} // namespace

TEST(StringList, EditsInOrderAndRejectsBadIndexes)
{
    TStringList list;
    EXPECT_EQ(list.Add(L"b"), 0);
    EXPECT_EQ(list.Add(L"b"), 1);  // duplicates kept, nothing sorted
    list.Insert(0, L"c");
    list.Insert(3, L"a");  // Count appends
    EXPECT_EQ(Lines(list), (std::vector<String>{L"c", L"b", L"b", L"a"}));
    // Deleting index 1 removes the first of the two "b" lines, and SetStrings then replaces "c" at
    // index 0.
    list.Delete(1);
    list.SetStrings(0, L"C");
    EXPECT_EQ(Lines(list), (std::vector<String>{L"C", L"b", L"a"}));
    EXPECT_EQ(list.Strings(2), L"a");

    // Both -1 and Count (3) are out of range for Get and Delete. Insert, as the next check shows,
    // accepts Count and rejects only Count+1.
    for (int bad : {-1, 3}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(list.Get(bad), EStringListError);
        EXPECT_THROW(list.Delete(bad), EStringListError);
    }
    EXPECT_THROW(list.Insert(4, L"x"), EStringListError);
    try {
        list.Get(7);
    } catch (const EStringListError& e) {
        // The message carries the offending index in parentheses.
        EXPECT_EQ(e.Message(), L"List index out of bounds (7)");
    }
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, TextJoinsWithCrLfAndSplitsAtEveryLineBreak)
{
    struct Case {
        const wchar_t* text;
        std::vector<String> lines;
    };
    // A trailing break adds no empty line. A break with nothing before it, or two breaks in a row,
    // yields an empty line, and surrounding spaces are kept as they are.
    const Case cases[] = {
        {L"", {}},
        {L"a", {L"a"}},
        {L"a\r\nb\r\n", {L"a", L"b"}},
        {L"a\nb\rc\r\nd", {L"a", L"b", L"c", L"d"}},
        {L"\r\n", {L""}},
        {L"a\r\n\r\nb", {L"a", L"", L"b"}},
        {L"a\n\r", {L"a", L""}},  // LF then a lone CR: two breaks
        {L" x = y ", {L" x = y "}},
    };
    TStringList list;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(String(c.text)));
        // Each case starts from a list holding a stale line, so SetText must replace the contents
        // rather than append to them.
        list.Add(L"stale");
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines);
    }
    list.SetText(L"a\nb");
    // Text ends every line with CR LF, including the last, so a bare LF input reads back with CR
    // LF breaks.
    EXPECT_EQ(list.Text(), L"a\r\nb\r\n");
}

TEST(StringList, IndexOfIgnoresCaseLikeTheFrameworkList)
{
    TStringList list;
    list.SetText(L"alpha\r\nBeta\r\n\r\nbeta");
    // Matching ignores case and the first match wins, so "beta" finds index 1, not 3.
    EXPECT_EQ(list.IndexOf(L"beta"), 1);
    EXPECT_EQ(list.IndexOf(L"ALPHA"), 0);
    // The empty line at index 2 matches an empty search string.
    EXPECT_EQ(list.IndexOf(L""), 2);
    EXPECT_EQ(list.IndexOf(L"gamma"), -1);
}

TEST(StringList, SaveToStreamWritesMarkThenLinesEachWithCrLf)
{
    struct Case {
        const char* name;
        const TEncoding* encoding;
        bool writeBom;
        TBytes expected;
    };
    // Each expected array is the encoding's mark when WriteBOM is set, then each line's encoded
    // bytes followed by an encoded CR LF. In UTF-16LE that CR LF takes four bytes.
    const Case cases[] = {
        {"utf8", TEncoding::UTF8(), true, {0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9, 0x0D, 0x0A, 'b', 0x0D, 0x0A}},
        {"utf8 without mark", TEncoding::UTF8(), false, {'a', 0xC3, 0xA9, 0x0D, 0x0A, 'b', 0x0D, 0x0A}},
        {"utf16le", TEncoding::Unicode(), true,
         {0xFF, 0xFE, 'a', 0, 0xE9, 0, 0x0D, 0, 0x0A, 0, 'b', 0, 0x0D, 0, 0x0A, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // WriteBOM is set before saving because it decides whether the mark precedes the text.
        list.SetWriteBOM(c.writeBom);
        list.Add(L"a\u00E9");
        list.Add(L"b");
        TMemoryStream stream;
        list.SaveToStream(stream, c.encoding);
        EXPECT_EQ(Content(stream), c.expected);
    }
    TStringList empty;
    TMemoryStream stream;
    empty.SaveToStream(stream, TEncoding::UTF8());
    // WriteBOM was never set here, so the mark shows that it is on by default.
    EXPECT_EQ(Content(stream), (TBytes{0xEF, 0xBB, 0xBF}));  // the mark alone

    TStringList plain;
    plain.Add(L"x");
    TMemoryStream ansi;
    plain.SaveToStream(ansi);  // no encoding: ANSI, which has no mark
    EXPECT_EQ(Content(ansi), (TBytes{'x', 0x0D, 0x0A}));
}

TEST(StringList, LoadFromStreamPicksEncodingByMark)
{
    struct Case {
        const char* name;
        TBytes bytes;
        const TEncoding* encoding;
        std::vector<String> lines;
    };
    // The expected character is decoded with the same ANSI encoding the load falls back to, so the
    // case does not depend on the system code page.
    const String ansiE = TEncoding::ANSI()->GetString(TBytes{0xE9});
    // Without an explicit encoding, a UTF-8, UTF-16LE or UTF-16BE mark picks the encoding, and
    // ANSI is used otherwise. Lone LF and lone CR still split lines. An explicit UTF-8 encoding
    // consumes a leading mark instead of reading it as text, and a mark with nothing after it
    // yields no lines.
    const Case cases[] = {
        {"utf8 mark", {0xEF, 0xBB, 0xBF, 'K', '=', 0xC3, 0xA9, 0x0D, 0x0A, 'L'}, nullptr, {L"K=\u00E9", L"L"}},
        {"utf16le mark", {0xFF, 0xFE, 'a', 0, 0x0A, 0, 0xAC, 0x20}, nullptr, {L"a", L"\u20AC"}},
        {"utf16be mark", {0xFE, 0xFF, 0, 'a', 0, 0x0D, 0x20, 0xAC}, nullptr, {L"a", L"\u20AC"}},
        {"no mark: ansi", {'a', 0xE9, 0x0D, 'b'}, nullptr, {L"a" + ansiE, L"b"}},
        {"explicit utf8 skips its mark", {0xEF, 0xBB, 0xBF, 'x', 0xC3, 0xA9}, TEncoding::UTF8(), {L"x\u00E9"}},
        {"explicit utf8 without mark", {'x', 0xC3, 0xA9}, TEncoding::UTF8(), {L"x\u00E9"}},
        {"mark only", {0xEF, 0xBB, 0xBF}, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream;
        Fill(stream, c.bytes);
        TStringList list;
        // The stale line must be gone after every load, so each case also checks replacement.
        list.Add(L"replaced");
        list.LoadFromStream(stream, c.encoding);
        EXPECT_EQ(Lines(list), c.lines);
    }
}

TEST(StringList, LoadFromStreamStartsAtThePosition)
{
    TMemoryStream stream;
    // The mark sits after four skipped bytes. Starting at offset 4, the load still recognises it
    // and yields only "ok".
    Fill(stream, TBytes{'s', 'k', 'i', 'p', 0xEF, 0xBB, 0xBF, 'o', 'k'});
    stream.SetPosition(4);
    TStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(Lines(list), (std::vector<String>{L"ok"}));
}

TEST(StringList, FilesRoundTripNonAsciiText)
{
    TempFolder folder;
    const String path = folder.File(L"lines \u00FC.txt");
    TStringList out;
    out.Add(L"Stra\u00DFe \u0416 \u4E2D");
    // The trailing empty line is written as a bare CR LF and must come back as an empty line.
    out.Add(L"");
    out.SaveToFile(path, TEncoding::UTF8());
    TStringList in;
    // No encoding is passed, so the load relies on the UTF-8 mark that SaveToFile wrote under the
    // default WriteBOM.
    in.LoadFromFile(path);
    EXPECT_EQ(Lines(in), Lines(out));
    EXPECT_THROW(in.LoadFromFile(folder.File(L"missing.txt")), EFOpenError);
}
