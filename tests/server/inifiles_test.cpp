// The ini file on the profile functions: integer and bool parsing, Unicode
// values, and what happens to files written by other programs.
#include <gtest/gtest.h>

#include <ostream>

#include "framework/inifiles.h"
#include "tests/server/testutil.h"

namespace {

// Two expectations are needed, because text that is not an integer falls back to whichever default
// is passed.
struct BoolCase {
    const char* text;
    bool expectedWhenDefaultFalse;
    bool expectedWhenDefaultTrue;
};

// Lets gtest print the raw text of a case in its output.
void PrintTo(const BoolCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class IniBool : public ::testing::TestWithParam<BoolCase> {};

TEST_P(IniBool, ReadsIntegersAndFallsBackForOtherText) {
    TempFolder folder;
    WriteTextFile(folder / L"t.ini", std::string("[config]\r\nkey=") + GetParam().text + "\r\n");
    TIniFile ini(folder / L"t.ini");
    // Each case is read twice, so the text decides the result only when the two expectations
    // agree.
    EXPECT_EQ(ini.ReadBool(L"config", L"key", false), GetParam().expectedWhenDefaultFalse);
    EXPECT_EQ(ini.ReadBool(L"config", L"key", true), GetParam().expectedWhenDefaultTrue);
}

// "2", "-1" and "0XfF" are nonzero integers, so they read as true. "yes", "", "0x" and "1a" are
// not integers, and "99999999999" is beyond int, so all of these give the default. " 1 " reads as
// 1.
INSTANTIATE_TEST_SUITE_P(Values, IniBool,
                         ::testing::Values(BoolCase{"1", true, true}, BoolCase{"0", false, false},
                                           BoolCase{"2", true, true}, BoolCase{"-1", true, true},
                                           BoolCase{"0x1", true, true}, BoolCase{"0x0", false, false},
                                           BoolCase{"0XfF", true, true}, BoolCase{"yes", false, true},
                                           BoolCase{"true", false, true}, BoolCase{"", false, true},
                                           BoolCase{"0x", false, true}, BoolCase{"1a", false, true},
                                           BoolCase{"99999999999", false, true}, BoolCase{" 1 ", true, true}));

TEST(IniInteger, ParsesDecimalAndHexadecimal) {
    int value = 0;
    // Decimal input covers exactly the int range, so 2147483648 is rejected.
    EXPECT_TRUE(TryParseIniInteger(L"2147483647", value));
    EXPECT_EQ(value, 2147483647);
    EXPECT_TRUE(TryParseIniInteger(L"-2147483648", value));
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    EXPECT_EQ(value, -2147483647 - 1);
    EXPECT_FALSE(TryParseIniInteger(L"2147483648", value));
    // Hexadecimal input takes up to 32 bits as the bit pattern of an int, so 0xFFFFFFFF gives -1
    // while 33 bits are rejected.
    EXPECT_TRUE(TryParseIniInteger(L"0xFFFFFFFF", value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(TryParseIniInteger(L"0x100000000", value));
    // A sign with no digits is not a number.
    EXPECT_FALSE(TryParseIniInteger(L"+", value));
}

TEST(IniFile, MissingFileAndKeysGiveDefaultsAndCreateNothing) {
    TempFolder folder;
    TIniFile ini(folder / L"none.ini");
    EXPECT_EQ(ini.ReadString(L"config", L"Home directory", L"c:\\downloads"), L"c:\\downloads");
    EXPECT_FALSE(ini.ValueExists(L"config", L"Home directory"));
    // Reading a missing file creates nothing.
    EXPECT_EQ(GetFileAttributesW((folder / L"none.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(IniFile, NewFileIsUnicodeAndKeepsNonAnsiText) {
    TempFolder folder;
    const String home = L"C:\\\u0416\u0443\u0440\\\u65E5\u672C";
    {
        TIniFile ini(folder / L"k.ini");
        ini.WriteString(L"config", L"Home directory", home);
        ini.WriteBool(L"config", L"Allow upload", true);
    }
    std::string bytes = ReadBinaryFile(folder / L"k.ini");
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the UTF-16 little-endian byte order mark.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    TIniFile again(folder / L"k.ini");
    EXPECT_EQ(again.ReadString(L"config", L"Home directory", L""), home);
    // WriteBool stores true as "1".
    EXPECT_EQ(again.ReadString(L"config", L"Allow upload", L""), L"1");
}

TEST(IniFile, ExistingAnsiOrUtf8FileKeepsItsValuesWhenFirstWritten) {
    struct Case {
        const char* name;
        std::string content;
        String expectedOld;
    };
    for (const Case& c : {Case{"ansi", "[config]\r\nHome directory=c:\\old\r\nAllow delete=1\r\n", L"c:\\old"},
                          Case{"utf8", "\xEF\xBB\xBF[config]\r\nHome directory=c:\\caf\xC3\xA9\r\nAllow delete=1\r\n",
                               L"c:\\caf\u00E9"}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteTextFile(folder / L"k.ini", c.content);
        TIniFile ini(folder / L"k.ini");
        EXPECT_EQ(ini.ReadString(L"config", L"Home directory", L""), c.expectedOld);
        ini.WriteString(L"config", L"Allow upload", L"\u65E5");
        // The first write turns the file into UTF-16 while keeping the values it already held.
        EXPECT_EQ(ReadBinaryFile(folder / L"k.ini").substr(0, 2), std::string("\xFF\xFE"));
        TIniFile again(folder / L"k.ini");
        EXPECT_EQ(again.ReadString(L"config", L"Home directory", L""), c.expectedOld);
        EXPECT_TRUE(again.ReadBool(L"config", L"Allow delete", false));
        EXPECT_EQ(again.ReadString(L"config", L"Allow upload", L""), L"\u65E5");
    }
}

// Every failed write reads the same, whether the file could not be made,
// read or changed.
TEST(IniFile, FailedWritesRaiseUnableToWriteToTheFile) {
    TempFolder folder;
    const String missingFolder = folder / L"missing\\k.ini";
    const String locked = folder / L"locked.ini";
    WriteTextFile(locked, "[config]\r\nHome directory=c:\\old\r\n");  // ANSI: re-encoded before the write
    // Share mode 0 blocks every other open while this handle is held.
    HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    for (const String& path : {missingFolder, locked}) {
        SCOPED_TRACE(Narrow(path));
        TIniFile ini(path);
        try {
            ini.WriteBool(L"config", L"Allow upload", true);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            // Both failures give the same message, with the full path.
            EXPECT_EQ(e.Message(), L"Unable to write to " + path);
        }
    }
    CloseHandle(holder);
    // A failed write does not create the missing folder.
    EXPECT_EQ(GetFileAttributesW(missingFolder.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
