// Loading the install log: the layouts the installer writes, values and
// folders of every form, and files that hold no records.
#include <gtest/gtest.h>

#include "framework/streams.h"
#include "tests/common/temp_folder.h"
#include "tests/uninstaller/logfixture.h"
#include "uninstaller/installlog.h"
#include "uninstaller/txvmemorystream_class.h"

namespace {

using Pairs = std::vector<std::pair<String, String>>;

Pairs Records(const TInstallLog& log)
{
    Pairs pairs;
    for (int i = 0; i < log.Count(); ++i) pairs.emplace_back(log.NameAt(i), log.ValueAt(i));
    return pairs;
}

Pairs Split(const std::vector<String>& lines)
{
    Pairs pairs;
    for (const String& line : lines) {
        auto at = line.find(L'=');
        pairs.emplace_back(line.substr(0, at), line.substr(at + 1));
    }
    return pairs;
}

TEST(InstallLogLoad, TheLogsTheInstallerWrites)
{
    TempFolder temp;
    // A non-ASCII folder whose name holds "=": only the first "=" splits.
    const String folder = temp / L"K\u00e9l=vara \u65e5\u672c";
    struct Case {
        const char* name;
        InstallShape shape;
        std::size_t lines;
    } cases[] = {
        {"current user", {folder, temp / L"appdata\\Kelvara\\kelvara.ini", false, {}}, 11},
        {"all users",
         {folder, temp / L"appdata\\Kelvara\\kelvara.ini", true,
          {temp / L"Desktop\\Kelvara.lnk", temp / L"Programs\\Kelvara.lnk", temp / L"Programs\\Uninstall Kelvara.lnk"}},
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<String> lines = InstallLogLines(c.shape);
        ASSERT_EQ(lines.size(), c.lines);
        WriteLog(temp / L"uninstall.dat", lines);
        TInstallLog log(temp / L"uninstall.dat", ScrambleKey);
        EXPECT_EQ(log.GetFileName(), temp / L"uninstall.dat");
        EXPECT_EQ(Records(log), Split(lines));
        EXPECT_EQ(log.ValueOf(L"SOFTWARENAME"), L"Kelvara");
        EXPECT_EQ(log.ValueOf(L"INSTALLDIRECTORY"), folder);
        EXPECT_EQ(log.ValueOf(L"RESOURCE"), folder + L"\\kelvara.exe") << "the first of its kind";
        EXPECT_EQ(log.ValueOf(L"softwarename"), L"") << "kinds are compared with their case";
        EXPECT_FALSE(log.GetFinished());
    }
}

TEST(InstallLogLoad, LineFormsAndFilesWithoutRecords)
{
    TempFolder temp;
    const String path = temp / L"uninstall.dat";
    const std::string bom = "\xEF\xBB\xBF";
    auto scrambled = [](std::string bytes) {
        for (char& c : bytes) c = static_cast<char>(c ^ ScrambleKey);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;  // before scrambling
        Pairs records;
    } cases[] = {
        {"empty file", "", {}},
        {"mark only", bom, {}},
        {"trailing line end adds nothing", bom + "A=1\r\nB=2\r\n", {{L"A", L"1"}, {L"B", L"2"}}},
        {"LF and CR end lines too", bom + "A=1\nB=2\rC=3", {{L"A", L"1"}, {L"B", L"2"}, {L"C", L"3"}}},
        {"no = or only a last =", bom + "LONE\r\nKIND=\r\n=v\r\n", {{L"LONE", L""}, {L"KIND", L""}, {L"", L"v"}}},
        {"nothing trimmed", bom + " FILE = x \r\n", {{L" FILE ", L" x "}}},
        {"UTF-8 past the mark", bom + "INSTALLDIRECTORY=C:\\K\xC3\xA9l\r\n", {{L"INSTALLDIRECTORY", L"C:\\K\u00e9l"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        temp.Write(L"uninstall.dat", scrambled(c.bytes));
        TInstallLog log(path, ScrambleKey);
        EXPECT_EQ(Records(log), c.records);
    }
}

TEST(InstallLogLoad, AnotherKeyGivesNoHeaderValues)
{
    TempFolder temp;
    WriteLog(temp / L"uninstall.dat", InstallLogLines({temp.Path(), temp / L"kelvara.ini", false, {}}), 0x5A);
    TInstallLog log(temp / L"uninstall.dat", ScrambleKey);
    EXPECT_EQ(log.ValueOf(L"SOFTWARENAME"), L"");
    EXPECT_EQ(log.ValueOf(L"INSTALLDIRECTORY"), L"");
}

TEST(InstallLogLoad, MissingFileRaisesTheOpenError)
{
    TempFolder temp;
    EXPECT_THROW(TInstallLog(temp / L"uninstall.dat", ScrambleKey), EFOpenError);
}

TEST(InstallLogLoad, ClearAndFinished)
{
    TempFolder temp;
    WriteLog(temp / L"uninstall.dat", {L"A=1"});
    TInstallLog log(temp / L"uninstall.dat", ScrambleKey);
    EXPECT_EQ(log.SetFinished(true), 0);
    EXPECT_TRUE(log.GetFinished());
    EXPECT_EQ(log.Clear(), 0);
    EXPECT_EQ(log.GetFileName(), L"");
    EXPECT_EQ(log.Count(), 0);
}

TEST(TxvMemoryStream, XorContentTwiceRestoresAndKeepsThePosition)
{
    TxvMemoryStream stream;
    TXorKey key{ScrambleKey};
    EXPECT_EQ(stream.XorContent(&key), 0);
    EXPECT_EQ(stream.Size(), 0);

    const std::uint8_t bytes[] = {0x00, 0xA7, 0xFF, 0x41};
    stream.WriteBuffer(bytes, 4);
    stream.SetPosition(1);
    stream.XorContent(&key);
    EXPECT_EQ(stream.Memory()[0], 0xA7);
    EXPECT_EQ(stream.Memory()[1], 0x00);
    EXPECT_EQ(stream.Position(), 1);
    stream.XorContent(&key);
    EXPECT_EQ(std::vector<std::uint8_t>(stream.Memory(), stream.Memory() + 4), std::vector<std::uint8_t>(bytes, bytes + 4));

    // The byte-array forms go through the stream as for any stream.
    TBytes out(2);
    stream.SetPosition(2);
    EXPECT_EQ(stream.Read(out, std::int32_t{0}, std::int32_t{2}), 2);
    EXPECT_EQ(out, (TBytes{0xFF, 0x41}));
    EXPECT_EQ(stream.Seek(std::int32_t{0}, std::uint16_t{0}), 0);
}

}  // namespace
