// Which folders an all-users install may use, and the folder it creates.
// Wine rebuilds every descriptor from the Unix mode (owner: the running
// account; grants only for the owner, SYSTEM and, from the "other" bits,
// Everyone), so owners, inheritance and the accounts of a Windows folder are
// shown here on descriptors built from their text form.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "installer/foldertrust.h"
#include "installer/installtarget.h"
#include "tests/common/temp_folder.h"
#include "tests/common/links.h"

namespace {

constexpr const wchar_t* kInstaller = L"S-1-5-21-1-2-3-1001";
constexpr const wchar_t* kOtherUser = L"S-1-5-21-1-2-3-1002";
constexpr const wchar_t* kTrustedInstaller = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

struct DescriptorCase {
    const char* name;
    std::wstring sddl;
    FolderTrust expected;
};

void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.name; }

class Descriptor : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(Descriptor, DecidesWhetherTheFolderMayHoldAnAllUsersInstall) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(GetParam().sddl.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    PSID installer = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(kInstaller, &installer));
    EXPECT_EQ(CheckDescriptorTrust(descriptor, installer), GetParam().expected);
    LocalFree(installer);
    LocalFree(descriptor);
}

const std::wstring kProgramFiles = std::wstring(L"O:") + kTrustedInstaller + L"D:PAI(A;;FA;;;" + kTrustedInstaller +
                                   L")(A;CIIO;GA;;;" + kTrustedInstaller +
                                   L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)"
                                   L"(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)";

INSTANTIATE_TEST_SUITE_P(
    Folders, Descriptor,
    ::testing::Values(
        DescriptorCase{"ProgramFiles", kProgramFiles, FolderTrust::Trusted},
        DescriptorCase{"CreatedForAllUsers", L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)",
                       FolderTrust::Trusted},
        DescriptorCase{"TheInstallersOwn", std::wstring(L"O:") + kInstaller + L"D:(A;OICI;FA;;;" + kInstaller +
                                               L")(A;OICI;0x1200a9;;;WD)(D;OICI;FA;;;" + kOtherUser + L")",
                       FolderTrust::Trusted},
        DescriptorCase{"OwnedByAnotherUser", std::wstring(L"O:") + kOtherUser + L"D:(A;OICI;FA;;;SY)",
                       FolderTrust::OtherOwner},
        // A folder made under C:\: Authenticated Users may change it.
        DescriptorCase{"UnderTheDriveRoot", L"O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1301bf;;;AU)",
                       FolderTrust::OtherWriter},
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

std::wstring SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return L"?";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

// What Wine keeps of the descriptor: the folder grants nothing to anyone but
// SYSTEM, the Administrators and the owner, Users at most reading and
// running; on Windows nothing is inherited from the parent either.
TEST(AllUsersFolder, IsCreatedWithNothingOtherUsersMayChange) {
    TempFolder root;
    const std::wstring folder = root / L"Kelvara";
    ASSERT_TRUE(PrepareInstallFolder(folder, true));
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT,
                                    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl,
                                    nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        PSID sid = &ace->SidStart;
        SCOPED_TRACE(SidText(sid));
        EXPECT_EQ(ace->Header.AceFlags & INHERITED_ACE, 0);
        const bool full = IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
                          EqualSid(sid, owner);
        if (!full) {
            EXPECT_TRUE(IsWellKnownSid(sid, WinBuiltinUsersSid));
            EXPECT_EQ(ace->Mask & ~static_cast<ACCESS_MASK>(FILE_GENERIC_READ | FILE_GENERIC_EXECUTE), 0u);
        }
    }
    if (!RunningUnderWine()) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
        EXPECT_NE(control & SE_DACL_PROTECTED, 0);
    }
    LocalFree(descriptor);
}

}  // namespace
