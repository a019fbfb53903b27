// Path, name and text-encoding helpers of the support library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/encoding.h"
#include "support/filehelpers.h"
#include "tempfolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Valid UTF-8 that fills the probe exactly to byte 4095 and puts a
// three-byte character across the probe's end.
Bytes Utf8CutByProbe()
{
    // Starts with kEncodingProbeSize - 1 bytes, so the next appended byte lands at the last index
    // the probe reads.
    Bytes bytes(kEncodingProbeSize - 1, 'a');
    // A valid two-byte sequence at the start keeps the probe from looking like plain ASCII.
    bytes[0] = 0xC3;
    bytes[1] = 0xA9;
    // These three bytes take indexes kEncodingProbeSize - 1 to kEncodingProbeSize + 1, so only the
    // first of them lies inside the probe.
    for (unsigned char b : {0xE4, 0xB8, 0xAD}) bytes.push_back(b);
    return bytes;
}

// One detection case: the file's bytes and the result each of the two detectors is expected to
// give.
struct EncodingCase {
    const char* name;
    Bytes bytes;
    int encoding;   // DetectFileEncoding
    int textKind;   // DetectTextKind
};

std::vector<EncodingCase> EncodingCases()
{
    // The NUL at index 4999 lies past the probe, so both detectors still see text.
    Bytes nulAt5000(6000, 'a');
    nulAt5000[4999] = 0;
    Bytes bomThenNul = {0xEF, 0xBB, 0xBF, 'a', 0, 'b'};
    Bytes utf16NoMark = {'h', 0, 'i', 0};
    Bytes cut = Utf8CutByProbe();
    // A probe that holds the whole file: the cut is the file's own fault.
    Bytes cutAtEnd(kEncodingProbeSize - 2, 'a');
    cutAtEnd.push_back(0xE4);
    cutAtEnd.push_back(0xB8);
    // The probe sees only 'a's, and the valid UTF-8 pair follows right after it.
    Bytes asciiThenUtf8(kEncodingProbeSize, 'a');
    asciiThenUtf8.push_back(0xC3);
    asciiThenUtf8.push_back(0xA9);
    // The two detectors do not always agree. A mark decides DetectFileEncoding even when a NUL
    // follows. DetectTextKind reports plain ASCII as utf8. For "c0 80" and "f5 80 80 80" only
    // DetectTextKind accepts the bytes, which matches the lenient rule in Utf8Check.
    return {
        {"empty", {}, kEncodingAscii, kTextEmpty},
        {"ascii", {'h', 'i', '\r', '\n'}, kEncodingAscii, kTextUtf8},
        {"utf8 mark then nul", bomThenNul, kEncodingUtf8Bom, kTextBinary},
        {"utf8 mark", {0xEF, 0xBB, 0xBF, 'x'}, kEncodingUtf8Bom, kTextUtf8},
        {"ff fe", {0xFF, 0xFE}, kEncodingUtf16LE, kTextAnsi},
        {"fe ff", {0xFE, 0xFF}, kEncodingUtf16BE, kTextAnsi},
        {"nul at 5000", nulAt5000, kEncodingAscii, kTextUtf8},
        {"c3 a9", {0xC3, 0xA9}, kEncodingUtf8, kTextUtf8},
        {"c0 80", {0xC0, 0x80}, kEncodingAnsi, kTextUtf8},
        {"f5 80 80 80", {0xF5, 0x80, 0x80, 0x80}, kEncodingAnsi, kTextUtf8},
        {"ed a0 80", {0xED, 0xA0, 0x80}, kEncodingUtf8, kTextUtf8},
        {"c3 41 a9", {0xC3, 0x41, 0xA9}, kEncodingAnsi, kTextAnsi},
        {"e9 41", {0xE9, 0x41}, kEncodingAnsi, kTextAnsi},
        {"lone nul", {0}, kEncodingBinary, kTextBinary},
        {"utf16 without mark", utf16NoMark, kEncodingBinary, kTextBinary},
        {"utf8 cut by the probe", cut, kEncodingUtf8, kTextUtf8},
        {"utf8 cut at end of file", cutAtEnd, kEncodingAnsi, kTextAnsi},
        {"ascii probe, utf8 later", asciiThenUtf8, kEncodingAscii, kTextUtf8},
    };
}

TEST(EncodingDetection, FilesOfEveryKind)
{
    TempFolder temp;
    for (const auto& c : EncodingCases()) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file name, so one file serves every case.
        String file = temp.Write(L"probe.bin", c.bytes);
        EXPECT_EQ(DetectFileEncoding(file), c.encoding);
        EXPECT_EQ(DetectTextKind(file), c.textKind);
        std::string narrow(file.begin(), file.end());  // the temp path is ASCII here
        // The narrow-path overload must give the same text kind as the wide one.
        EXPECT_EQ(DetectTextKind(narrow), c.textKind);
    }
}

TEST(EncodingDetection, UnopenableFiles)
{
    TempFolder temp;
    // A missing file gives an unknown encoding but counts as binary text. A folder cannot be read
    // as a file either.
    EXPECT_EQ(DetectFileEncoding(temp / L"missing.txt"), kEncodingUnknown);
    EXPECT_EQ(DetectTextKind(temp / L"missing.txt"), kTextBinary);
    EXPECT_EQ(DetectFileEncoding(temp.Path()), kEncodingUnknown);  // a folder
}

TEST(EncodingDetection, PathOutsideTheAnsiCodePageIsNotOpened)
{
    TempFolder temp;
    // CharMissingFrom returns 0 when it finds no such character, and the assertion then stops the
    // test.
    wchar_t missing = CharMissingFrom(CP_ACP);
    ASSERT_NE(missing, 0);
    String file = temp.Write(String(L"x") + missing + L".txt", std::string("plain text"));
    // The file exists, but a name the ANSI code page cannot hold makes both detectors answer as
    // they do for a missing file.
    EXPECT_EQ(DetectFileEncoding(file), kEncodingUnknown);
    EXPECT_EQ(DetectTextKind(file), kTextBinary);
    // The reader refuses it instead of guessing an encoding.
    EXPECT_THROW(OpenTextReader(file, 4096), EFOpenError);

    // A non-ASCII name the code page can write works.
    wchar_t letter = NonAsciiLetterIn(CP_ACP);
    ASSERT_NE(letter, 0);
    // The file holds one valid two-byte UTF-8 character, so once the file can be opened both
    // results are utf8.
    String named = temp.Write(String(L"y") + letter + L".txt", std::string("\xC3\xA9"));
    EXPECT_EQ(DetectFileEncoding(named), kEncodingUtf8);
    EXPECT_EQ(DetectTextKind(named), kTextUtf8);
}

TEST(EncodingDetection, NamesOfResults)
{
    const wchar_t* encodings[] = {L"unknown", L"binary",  L"ascii",   L"utf8bom", L"utf8nobom",
                                  L"utf16le", L"utf16be", L"ansi",    L"",        L""};
    // Indexes 0 to 7 have names. Both 8, one past the last, and -1 give an empty string.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(EncodingName(i == 9 ? -1 : i), encodings[i]) << i;
    const wchar_t* kinds[] = {L"binary", L"ansi", L"utf8", L"ascii", L"", L""};
    // Text kinds have names for 0 to 3, while 4 and -1 give an empty string.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(TextKindName(i == 5 ? -1 : i), kinds[i]) << i;
}

TEST(OpenTextReader, ReadsEachEncodingAsDetected)
{
    TempFolder temp;
    const String text = L"caf\x00E9\r\nna\x00EFve";
    std::string ansi;
    {
        // The ANSI case stores the text in the active code page with no mark, as bytes the reader
        // must take as ANSI rather than UTF-8.
        TBytes bytes = TEncoding::ANSI()->GetBytes(text);
        ansi.assign(bytes.begin(), bytes.end());
    }
    // Prefixes the encoding's preamble, so the reader can tell UTF-8 from either UTF-16 byte order
    // by the mark.
    auto withMark = [&](const TEncoding* e) {
        TBytes b = e->GetPreamble();
        TBytes body = e->GetBytes(text);
        b.insert(b.end(), body.begin(), body.end());
        return std::string(b.begin(), b.end());
    };
    TBytes utf8 = TEncoding::UTF8()->GetBytes(text);
    struct Case {
        const char* name;
        std::string bytes;
        const TEncoding* encoding;
    };
    const Case cases[] = {
        {"utf8 with mark", withMark(TEncoding::UTF8()), TEncoding::UTF8()},
        {"utf8 without mark", std::string(utf8.begin(), utf8.end()), TEncoding::UTF8()},
        {"utf16le", withMark(TEncoding::Unicode()), TEncoding::Unicode()},
        {"utf16be", withMark(TEncoding::BigEndianUnicode()), TEncoding::BigEndianUnicode()},
        {"ansi", ansi, TEncoding::ANSI()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites r.txt. The reader must report the encoding, split the text at CR LF
        // and reach the end after the second line.
        auto reader = OpenTextReader(temp.Write(L"r.txt", c.bytes), 4096);
        EXPECT_EQ(reader->CurrentEncoding(), c.encoding);
        EXPECT_EQ(reader->ReadLine(), L"caf\x00E9");
        EXPECT_EQ(reader->ReadLine(), L"na\x00EFve");
        EXPECT_TRUE(reader->EndOfStream());
    }
}

// An ASCII probe says nothing about the rest of the file: text beyond it
// must survive.
TEST(OpenTextReader, AsciiProbeKeepsLaterText)
{
    TempFolder temp;
    std::string bytes(kEncodingProbeSize, 'a');
    bytes += "\r\n\xC3\xA9t\xC3\xA9";
    String file = temp.Write(L"late.txt", bytes);
    ASSERT_EQ(DetectFileEncoding(file), kEncodingAscii);
    auto reader = OpenTextReader(file, 4096);
    // The first line is exactly kEncodingProbeSize 'a's. The second line, past the probe, must
    // come back as UTF-8 rather than being read as ASCII.
    EXPECT_EQ(reader->ReadLine(), String(kEncodingProbeSize, L'a'));
    EXPECT_EQ(reader->ReadLine(), L"\x00E9t\x00E9");
}

TEST(OpenTextReader, BinaryIsReadAsAsciiAndMissingFileRaises)
{
    TempFolder temp;
    auto reader = OpenTextReader(temp.Write(L"bin", Bytes{'a', 0, 0xE9, '\n', 'b'}), 4096);
    EXPECT_EQ(reader->CurrentEncoding(), TEncoding::ASCII());
    // Read as ASCII, the NUL stays in the line and the byte 0xE9 becomes '?'.
    EXPECT_EQ(reader->ReadLine(), String(L"a\0?", 3));
    EXPECT_EQ(reader->ReadLine(), L"b");
    // Unlike the detectors, which return a code, the reader throws for a missing file.
    EXPECT_THROW(OpenTextReader(temp / L"missing.txt", 4096), EFOpenError);
}

TEST(Utf8Check, LenientRule)
{
    struct Case {
        Bytes bytes;
        bool valid;
    };
    const Case cases[] = {
        {{}, true},
        {{'a', 'b'}, true},
        {{0xC3, 0xA9}, true},
        {{0xC0, 0x80}, true},              // overlong is not looked for
        {{0xF7, 0xBF, 0xBF, 0xBF}, true},  // nor the range
        {{0xC3}, false},                   // cut off
        {{0xA9}, false},                   // stray continuation
        {{0xF8, 0x80}, false},
        {{0xE2, 0x82, 0x41}, false},
        {{0xFF}, false},
    };
    for (const auto& c : cases) {
        // The range is passed as begin and end pointers, so the empty vector checks an empty
        // range.
        EXPECT_EQ(IsValidUtf8(c.bytes.data(), c.bytes.data() + c.bytes.size()), c.valid)
            << testing::PrintToString(c.bytes);
    }
}

TEST(NameHelpers, ExtensionsDrivesAndNames)
{
    // Only the last extension counts, and it comes without its dot.
    EXPECT_EQ(ExtractExtNoDot(L"archive.tar.gz"), L"gz");
    EXPECT_EQ(ExtractExtNoDot(L"noext"), L"");
    EXPECT_EQ(ExtractExtNoDot(L""), L"");
    // A dot in a folder name is not taken as the file's extension.
    EXPECT_EQ(ExtractExtNoDot(L"C:\\dir.d\\noext"), L"");
    EXPECT_EQ(FileNameWithoutExt(L"C:\\a\\b.tar.gz"), L"b.tar");
    EXPECT_EQ(ExtractDrive(L"C:\\dir\\file"), L"C:");
    // For a UNC path the drive is the server and share part.
    EXPECT_EQ(ExtractDrive(L"\\\\server\\share\\dir\\file"), L"\\\\server\\share");
    EXPECT_EQ(ExtractDrive(L"dir\\file"), L"");
    EXPECT_EQ(ExtractDriveRoot(L"C:\\data\\x.txt"), L"C:\\");
    // A relative path gives the root of the current drive as a bare backslash.
    EXPECT_EQ(ExtractDriveRoot(L"data\\x.txt"), L"\\");
    // The default drive is expected in lower case.
    EXPECT_EQ(GetDefaultDrive(), L"c:\\");
    // AcceptPathA and AcceptPathB accept even an empty path or one made of reserved characters.
    EXPECT_TRUE(AcceptPathA(L"") && AcceptPathB(L"<>|"));
    EXPECT_EQ(HomeFolderPath(), TPath::GetHomePath());
    EXPECT_FALSE(HomeFolderPath().empty());
}

TEST(NameHelpers, FileMasks)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* mask;
        bool caseSensitive;
        bool matches;
    };
    // With no extension in the name, the mask's extension is dropped, and the folder part of a
    // mask is not compared: "readme" matches "C:\\docs\\read*.txt" but not "x*.txt". Case matters
    // only when caseSensitive is true.
    const Case cases[] = {
        {L"readme", L"*.txt", false, true},  // no extension: the mask shrinks to '*'
        {L"readme", L"C:\\docs\\read*.txt", false, true},
        {L"readme", L"*.txt", true, true},
        {L"readme", L"x*.txt", false, false},
        {L"a.txt", L"*.doc", false, false},
        {L"A.TXT", L"*.txt", true, false},
        {L"A.TXT", L"*.txt", false, true},
        {L"report.v2.txt", L"report*.txt", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesFileMask(c.name, c.mask, c.caseSensitive), c.matches)
            << testing::PrintToString(String(c.name)) << " " << testing::PrintToString(String(c.mask));
    }
}

TEST(NameHelpers, SpacesAndCharacters)
{
    struct Case {
        const wchar_t* text;
        bool charWithoutSpace;
        bool spaceWithoutChar;
    };
    // A ',' with no space right before it, even at the start, makes the first check true, as in
    // "a,b" and ",a". A space that does not directly follow a ',', as in "a ,b" or " a", makes the
    // second check true.
    const Case cases[] = {
        {L"a ,b", false, true}, {L"a,b", true, false},  {L",a", true, false},
        {L"a , ,", false, true}, {L"a, b", true, false}, {L" a", false, true},
        {L"", false, false},     {L"abc", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(String(c.text)));
        EXPECT_EQ(HasCharWithoutSpaceBefore(c.text, L','), c.charWithoutSpace);
        EXPECT_EQ(HasSpaceWithoutCharBefore(c.text, L','), c.spaceWithoutChar);
        // With the space itself as the character, the second check is expected to be false for
        // every text.
        EXPECT_FALSE(HasSpaceWithoutCharBefore(c.text, L' '));
    }
}

TEST(NameHelpers, DeleteDirectoryLeavesTheFolder)
{
    TempFolder temp;
    String folder = temp / L"keep";
    TDirectory::CreateDirectory(folder);
    temp.Write(L"keep\\f.txt", std::string("x"));
    // The test expects 0, and the file inside the folder still in place after the call.
    EXPECT_EQ(DeleteDirectory(folder), 0);
    EXPECT_TRUE(FileExists(folder + L"\\f.txt"));
    // A folder that does not exist also gives 0.
    EXPECT_EQ(DeleteDirectory(temp / L"absent"), 0);
}

} // namespace
