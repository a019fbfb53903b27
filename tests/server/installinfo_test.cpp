// Reading the install information: which hive the Run value goes to.
#include <gtest/gtest.h>

#include <ostream>

#include "server/appsettings.h"
#include "tests/server/testutil.h"

namespace {

struct InfoCase {
    const char* name;
    std::vector<String> lines;
    int result;
    // Root and key are checked only on success. On failure, the defaults from construction must
    // still be in place.
    HKEY root;        // when result is 0
    String key;       // when result is 0
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class InstallInfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InstallInfo, SetsTheRegistryRootFromTheFirstValidLine) {
    TempFolder folder;
    ScopedEnvironment appData(L"LOCALAPPDATA", folder.Path());
    TAppSettings settings(L"Kelvara", L"1.0", L"kelvara.dat", L"kelvara.ini", L"kelvara.chm");
    // The file is written after construction, so only LoadInstallInfo can change the root.
    WriteInstallInfo(folder / L"kelvara.dat", GetParam().lines);
    EXPECT_EQ(settings.LoadInstallInfo(folder / L"kelvara.dat"), GetParam().result);
    if (GetParam().result == 0) {
        EXPECT_EQ(settings.GetRegistryRoot(), GetParam().root);
        EXPECT_EQ(settings.GetRegistryKey(), GetParam().key);
    } else {
        EXPECT_EQ(settings.GetRegistryRoot(), HKEY_LOCAL_MACHINE);
        EXPECT_EQ(settings.GetRegistryKey(), L"Kelvara");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InstallInfo,
    ::testing::Values(
        InfoCase{"AllUsers", InstallInfoLines(L"C:\\Program Files\\Kelvara", true), 0, HKEY_LOCAL_MACHINE,
                 L"Software\\Kelvara"},
        InfoCase{"CurrentUser", InstallInfoLines(L"C:\\a=b", false), 0, HKEY_CURRENT_USER, L"Software\\Kelvara"},
        InfoCase{"ScopeIsCaseSensitive", {L"REGKEYHOME=AllUsers;Software\\Kelvara"}, 0, HKEY_CURRENT_USER,
                 L"Software\\Kelvara"},
        InfoCase{"FirstLineCounts", {L"REGKEYHOME=meonly;First", L"REGKEYHOME=allusers;Second"}, 0,
                 HKEY_CURRENT_USER, L"First"},
        InfoCase{"TrailingSeparatorMakesThreeFields", {L"REGKEYHOME=allusers;Software\\Kelvara;"}, -1, nullptr, L""},
        InfoCase{"OneField", {L"REGKEYHOME=allusers"}, -1, nullptr, L""},
        InfoCase{"NoValue", {L"REGKEYHOME="}, -1, nullptr, L""},
        InfoCase{"KeyInOtherCase", {L"regkeyhome=allusers;Software\\Kelvara"}, -1, nullptr, L""},
        InfoCase{"NoLine", {L"SOFTWARENAME=Kelvara"}, -1, nullptr, L""}),
    [](const ::testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

TEST(InstallInfoFile, MissingFileIsMinusTwoAndPlainTextFindsNoKey) {
    TempFolder folder;
    ScopedEnvironment appData(L"LOCALAPPDATA", folder.Path());
    TAppSettings settings(L"Kelvara", L"1.0", L"kelvara.dat", L"kelvara.ini", L"kelvara.chm");
    // A missing file gives -2. Plain UTF-8 text gives -1 even though it holds a well-formed
    // REGKEYHOME line.
    EXPECT_EQ(settings.LoadInstallInfo(folder / L"kelvara.dat"), -2);
    WriteTextFile(folder / L"plain.dat", "\xEF\xBB\xBFREGKEYHOME=meonly;Software\\Kelvara\r\n");
    EXPECT_EQ(settings.LoadInstallInfo(folder / L"plain.dat"), -1);
}

}  // namespace
