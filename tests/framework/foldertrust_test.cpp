// Whether a folder, and the way to it, may hold what every user runs. Wine
// rebuilds every descriptor from the Unix mode (owner: the running account;
// grants only for the owner, SYSTEM and, from the "other" bits, Everyone)
// and knows no other account, so owners, inheritance and the accounts of a
// Windows folder are shown here on descriptors built from their text form,
// handed to the check through the test seam.
#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>

#include <map>
#include <vector>

#include "framework/foldertrust.h"
#include "framework/security.h"
#include "framework/testseam.h"
#include "tests/common/links.h"
#include "tests/common/temp_folder.h"

namespace {

constexpr const wchar_t* kOtherUser = L"S-1-5-21-1-2-3-1002";
constexpr const wchar_t* kTrustedInstaller = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to) {
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// "{user}" stands for the account the test runs as.
std::wstring WithUser(const std::wstring& sddl) { return Replace(sddl, L"{user}", ProcessUserSidText()); }

// A folder as Windows makes them.
const std::wstring kProgramFiles = std::wstring(L"O:") + kTrustedInstaller + L"D:PAI(A;;FA;;;" + kTrustedInstaller +
                                   L")(A;CIIO;GA;;;" + kTrustedInstaller +
                                   L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)"
                                   L"(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)";
// C:\: Authenticated Users may add folders, and change what is inside them.
const std::wstring kDriveRoot = std::wstring(L"O:") + kTrustedInstaller +
                                L"D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)"
                                L"(A;;LC;;;AU)";
// A folder made under a drive root: Authenticated Users may change it.
const std::wstring kUnderTheDriveRoot = L"O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1301bf;;;AU)";
const std::wstring kCreatedForAllUsers = kAllUsersFolderSddl;

// --- the chosen folder's own descriptor ------------------------------------

struct DescriptorCase {
    const char* name;
    std::wstring sddl;
    FolderTrust expected;
};

void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.name; }

class Descriptor : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(Descriptor, DecidesWhetherTheFolderMayHoldAnAllUsersInstall) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(WithUser(GetParam().sddl).c_str(),
                                                                     SDDL_REVISION_1, &descriptor, nullptr));
    std::vector<BYTE> user = ProcessUserSid();
    ASSERT_FALSE(user.empty());
    EXPECT_EQ(CheckDescriptorTrust(descriptor, user.data()), GetParam().expected);
    LocalFree(descriptor);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, Descriptor,
    ::testing::Values(
        DescriptorCase{"ProgramFiles", kProgramFiles, FolderTrust::Trusted},
        DescriptorCase{"CreatedForAllUsers", kCreatedForAllUsers, FolderTrust::Trusted},
        DescriptorCase{"TheInstallersOwn",
                       std::wstring(L"O:{user}D:(A;OICI;FA;;;{user})(A;OICI;0x1200a9;;;WD)(D;OICI;FA;;;") + kOtherUser +
                           L")",
                       FolderTrust::Trusted},
        DescriptorCase{"OwnedByAnotherUser", std::wstring(L"O:") + kOtherUser + L"D:(A;OICI;FA;;;SY)",
                       FolderTrust::OtherOwner},
        DescriptorCase{"UnderTheDriveRoot", kUnderTheDriveRoot, FolderTrust::OtherWriter},
        DescriptorCase{"UsersMayAddFolders", L"O:BAD:(A;;FA;;;BA)(A;CI;0x4;;;BU)", FolderTrust::OtherWriter},
        DescriptorCase{"FilesWrittenThereWouldBeUsersToChange", L"O:BAD:(A;;FA;;;BA)(A;OIIO;GW;;;BU)",
                       FolderTrust::OtherWriter},
        DescriptorCase{"UsersMayChangeItsRights", L"O:BAD:(A;;FA;;;BA)(A;;WD;;;BU)", FolderTrust::OtherWriter}),
    [](const ::testing::TestParamInfo<DescriptorCase>& info) { return std::string(info.param.name); });

// No access list at all lets everyone do everything.
TEST(DescriptorWithoutAccessList, IsNotTrusted) {
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    PSID administrators = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(L"BA", &administrators));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&descriptor, administrators, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    EXPECT_EQ(CheckDescriptorTrust(&descriptor, nullptr), FolderTrust::OtherWriter);
    LocalFree(administrators);
}

// --- the way to it -------------------------------------------------------------

std::wstring LongPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetLongPathNameW(path.c_str(), buffer, MAX_PATH * 4);
    return length > 0 && length < MAX_PATH * 4 ? buffer : path;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Real folders grandparent\parent\folder in a temporary folder, seen by the
// check with the descriptors and final paths a test gives them; every other
// folder on the way keeps its own.
class Way : public ::testing::Test {
protected:
    Way()
        : grandparent_(LongPath(temp_ / L"grandparent")),
          parent_(grandparent_ + L"\\parent"),
          folder_(parent_ + L"\\folder") {
        for (const std::wstring* f : {&grandparent_, &parent_, &folder_}) CreateDirectoryW(f->c_str(), nullptr);
    }

    // Descriptors for (grandparent, parent, folder), "" for the real one.
    void Describe(const std::wstring& grandparent, const std::wstring& parent, const std::wstring& folder) {
        sddl_ = {{grandparent_, WithUser(grandparent)}, {parent_, WithUser(parent)}, {folder_, WithUser(folder)}};
    }
    void ClaimFinalPath(const std::wstring& folder, const std::wstring& finalPath) { final_[folder] = finalPath; }

    FolderVerdict Check(const std::wstring& path) {
        testseam::ScopedFolderDescriptorQuery descriptors([this](const String& f) { return Lookup(sddl_, f); });
        testseam::ScopedFinalPathQuery finals([this](const String& f) { return Lookup(final_, f); });
        return CheckFolderTrust(path);
    }

    TempFolder temp_;
    const std::wstring grandparent_, parent_, folder_;

private:
    static String Lookup(const std::map<std::wstring, std::wstring>& table, const String& folder) {
        for (const auto& [path, value] : table)
            if (SamePath(path, folder)) return value;
        return {};
    }
    std::map<std::wstring, std::wstring> sddl_, final_;
};

enum class Level { None, Grandparent, Parent, Folder };

struct WayCase {
    const char* name;
    std::wstring grandparent, parent, folder;
    FolderTrust expected;
    Level failing;
};

void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

class WayDescriptors : public Way, public ::testing::WithParamInterface<WayCase> {};

TEST_P(WayDescriptors, NoOtherAccountMayDeleteRenameOrRepermissionAFolderOnTheWay) {
    const WayCase& c = GetParam();
    Describe(c.grandparent, c.parent, c.folder);
    const FolderVerdict verdict = Check(folder_);
    EXPECT_EQ(verdict.trust, c.expected);
    const std::wstring failing[] = {L"", grandparent_, parent_, folder_};
    EXPECT_TRUE(SamePath(verdict.folder, failing[static_cast<int>(c.failing)]))
        << std::string(verdict.folder.begin(), verdict.folder.end());
}

const std::wstring kAdministrators = L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

INSTANTIATE_TEST_SUITE_P(
    Folders, WayDescriptors,
    ::testing::Values(
        WayCase{"AllForAdministrators", kAdministrators, kAdministrators, kCreatedForAllUsers, FolderTrust::Trusted,
                Level::None},
        WayCase{"AsUnderProgramFiles", kDriveRoot, kProgramFiles, kCreatedForAllUsers, FolderTrust::Trusted,
                Level::None},
        WayCase{"TheUsersOwnWay", L"O:{user}D:(A;OICI;FA;;;{user})(A;OICI;0x1200a9;;;WD)",
                L"O:{user}D:(A;OICI;FA;;;{user})", kCreatedForAllUsers, FolderTrust::Trusted, Level::None},
        // What a grant passes on only to what is made inside is not a right
        // over the folder itself.
        WayCase{"GrantsOnlyPassedOn", L"O:BAD:(A;;FA;;;BA)(A;OICIIO;GA;;;AU)", kAdministrators, kCreatedForAllUsers,
                FolderTrust::Trusted, Level::None},
        WayCase{"GrandparentOthersMayDelete", L"O:BAD:(A;;FA;;;BA)(A;;SD;;;AU)", kAdministrators,
                kCreatedForAllUsers, FolderTrust::OtherWriter, Level::Grandparent},
        WayCase{"GrandparentOwnedByAnotherUser", std::wstring(L"O:") + kOtherUser + L"D:(A;;FA;;;BA)",
                kAdministrators, kCreatedForAllUsers, FolderTrust::OtherOwner, Level::Grandparent},
        WayCase{"ParentUnderADriveRoot", kAdministrators, kUnderTheDriveRoot, kCreatedForAllUsers,
                FolderTrust::OtherWriter, Level::Parent},
        WayCase{"ParentOthersMayRenameThroughTheGrandparent", L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;BU)", kAdministrators,
                kCreatedForAllUsers, FolderTrust::OtherWriter, Level::Parent},
        WayCase{"ParentOthersMayRepermission", kAdministrators, L"O:BAD:(A;;FA;;;BA)(A;;WD;;;BU)",
                kCreatedForAllUsers, FolderTrust::OtherWriter, Level::Parent},
        WayCase{"ParentOthersMayTakeOver", kAdministrators, L"O:BAD:(A;;FA;;;BA)(A;;WO;;;BU)", kCreatedForAllUsers,
                FolderTrust::OtherWriter, Level::Parent},
        WayCase{"FolderOthersMayRenameThroughTheParent", kAdministrators, L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;WD)",
                kCreatedForAllUsers, FolderTrust::OtherWriter, Level::Folder},
        WayCase{"FolderOthersMayWrite", kAdministrators, kAdministrators, L"O:BAD:(A;;FA;;;BA)(A;;FW;;;BU)",
                FolderTrust::OtherWriter, Level::Folder}),
    [](const ::testing::TestParamInfo<WayCase>& info) { return std::string(info.param.name); });

// A folder not made yet is judged by the way to it: others must not be able
// to rename it once the installer has made it.
TEST_F(Way, AFolderNotMadeYetNeedsAParentOthersCannotRenameItIn) {
    const std::wstring missing = folder_ + L"\\Kelvara";
    Describe(kAdministrators, kAdministrators, kAdministrators);
    EXPECT_EQ(Check(missing).trust, FolderTrust::Trusted);
    Describe(kAdministrators, kAdministrators, L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;BU)");
    const FolderVerdict verdict = Check(missing);
    EXPECT_EQ(verdict.trust, FolderTrust::OtherWriter);
    EXPECT_TRUE(SamePath(verdict.folder, missing));
}

// Windows reports where a handle really leads; a link or junction anywhere
// on the way makes it another place.
TEST_F(Way, AFinalPathElsewhereIsALinkOnTheWay) {
    Describe(kAdministrators, kAdministrators, kCreatedForAllUsers);
    ClaimFinalPath(parent_, L"\\\\?\\" + temp_.Path() + L"\\elsewhere");
    const FolderVerdict verdict = Check(folder_);
    EXPECT_EQ(verdict.trust, FolderTrust::Link);
    EXPECT_TRUE(SamePath(verdict.folder, parent_));
}

TEST_F(Way, TheSameFinalPathInAnotherFormIsNoLink) {
    Describe(kAdministrators, kAdministrators, kCreatedForAllUsers);
    std::wstring upper = folder_;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    ClaimFinalPath(folder_, L"\\\\?\\" + upper + L"\\");
    EXPECT_EQ(Check(folder_ + L"\\").trust, FolderTrust::Trusted);
}

TEST(FinalPath, IsComparedWithoutLetterCaseLongPrefixOrTrailingSeparator) {
    struct Case {
        const wchar_t* finalPath;
        const wchar_t* path;
        bool same;
    } cases[] = {
        {L"\\\\?\\C:\\Program Files\\Kelvara", L"c:\\PROGRAM FILES\\kelvara\\", true},
        {L"\\\\?\\UNC\\host\\share\\Kelvara", L"\\\\host\\share\\Kelvara", true},
        {L"\\\\?\\C:\\", L"C:", true},
        {L"\\\\?\\D:\\Elsewhere\\Kelvara", L"C:\\Apps\\Kelvara", false},
        {L"\\\\?\\C:\\Apps\\Kelvara2", L"C:\\Apps\\Kelvara", false},
        {L"", L"C:\\Apps\\Kelvara", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameFinalPath(c.finalPath, c.path), c.same)
            << std::string(c.finalPath, c.finalPath + wcslen(c.finalPath));
}

// A real link on the way, as this platform makes one (under Wine a Unix
// symbolic link, which Windows' final path resolves).
TEST(WayWithALink, IsRefusedAtTheLink) {
    TempFolder temp;
    const std::wstring real = LongPath(temp / L"real"), link = LongPath(temp.Path()) + L"\\link";
    ASSERT_TRUE(CreateDirectoryW(real.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((real + L"\\Kelvara").c_str(), nullptr));
    TestLinks links;
    if (!links.Make(link, real, true)) GTEST_SKIP() << "no symbolic links here";
    const FolderVerdict verdict = CheckFolderTrust(link + L"\\Kelvara");
    EXPECT_EQ(verdict.trust, FolderTrust::Link);
    EXPECT_TRUE(SamePath(verdict.folder, link));
    EXPECT_EQ(CheckFolderTrust(real + L"\\Kelvara").trust, FolderTrust::Trusted);
}

// The default all-users folder, as this machine has it.
TEST(ProgramFilesKelvara, Passes) {
    wchar_t programFiles[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH), 0u);
    EXPECT_EQ(CheckFolderTrust(std::wstring(programFiles) + L"\\Kelvara").trust, FolderTrust::Trusted);
}

}  // namespace
