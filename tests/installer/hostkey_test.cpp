// The host key an all-users install makes beside the program: the kit's
// certificate file, readable by every user and changeable by administrators
// only; an existing one is kept. Wine stores no descriptor of its own for a
// file and rebuilds one from the Unix mode (owner: the running account), so
// the owner and the protection are shown on the descriptor's text and, on
// Windows, on the file.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <functional>

#include "framework/ioutils.h"
#include "framework/security.h"
#include "installer/hostkey.h"
#include "installer/installtarget.h"
#include "sftpkit/ssh_certificate.h"
#include "tests/common/folder_rights.h"
#include "tests/common/links.h"
#include "tests/common/temp_folder.h"
#include "tests/server/testutil.h"

namespace {

// What a grant allows beyond reading.
constexpr ACCESS_MASK kChange = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES | DELETE |
                                WRITE_DAC | WRITE_OWNER;

struct Grants {
    ACCESS_MASK system = 0, administrators = 0, users = 0, owner = 0;
    int others = 0;
};

Grants GrantsOf(PACL dacl, PSID owner) {
    Grants grants;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) {
            ++grants.others;
            continue;
        }
        PSID sid = &ace->SidStart;
        if (IsWellKnownSid(sid, WinLocalSystemSid)) grants.system |= ace->Mask;
        else if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) grants.administrators |= ace->Mask;
        else if (IsWellKnownSid(sid, WinBuiltinUsersSid)) grants.users |= ace->Mask;
        else if (owner && EqualSid(sid, owner)) grants.owner |= ace->Mask;
        else ++grants.others;
    }
    return grants;
}

TEST(HostKeyDescriptor, OwnedByAdministratorsReadByUsersProtected) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kAllUsersReadOnlyFileSddl, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    EXPECT_TRUE(owner && IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the folder's grants would reach the file";
    const Grants grants = GrantsOf(dacl, nullptr);
    EXPECT_EQ(grants.system, FILE_ALL_ACCESS);
    EXPECT_EQ(grants.administrators, FILE_ALL_ACCESS);
    EXPECT_EQ(grants.users & FILE_READ_DATA, static_cast<ACCESS_MASK>(FILE_READ_DATA));
    EXPECT_EQ(grants.users & kChange, 0u);
    EXPECT_EQ(grants.others, 0);
    LocalFree(descriptor);
}

// The file's own descriptor, as far as Wine keeps it: only SYSTEM,
// Administrators and the owner may change it, Users at most read.
void ExpectReadOnlyForUsers(const String& file) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                    &owner, nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr) << "no DACL: everyone has access";
    const Grants grants = GrantsOf(dacl, owner);
    EXPECT_EQ(grants.others, 0) << "another account has an entry";
    EXPECT_EQ(grants.users & kChange, 0u);
    if (!RunningUnderWine()) {
        EXPECT_TRUE(IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
        EXPECT_NE(control & SE_DACL_PROTECTED, 0);
        EXPECT_EQ(dacl->AceCount, 3u);
        EXPECT_NE(grants.users & FILE_READ_DATA, 0u);
    }
    LocalFree(descriptor);
}

class AllUsersHostKey : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PrepareInstallFolder(folder, true)); }

    TempFolder root;
    const String folder = root / L"Kelvara";
    const String file = folder + L"\\default.cer";
};

TEST_F(AllUsersHostKey, IsTheKitsCertificateFileReadableByEveryUser) {
    MakeAllUsersHostKey(folder);
    const HostCertificate read = ReadHostCertificate(file);
    EXPECT_EQ(read.subject, L"CN=Kelvara");
    EXPECT_EQ(read.serialNumber, 7665602764LL);
    ExpectReadOnlyForUsers(file);
    // Only the file: no temporary file beside it.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    int files = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(files, 1);
}

// Clients already trust the key of an earlier install: the file stays as it
// is, whatever it holds, and gets the descriptor of a new one.
TEST_F(AllUsersHostKey, AnExistingFileIsKeptByteForByte) {
    WriteTextFile(file, "an earlier install's key");
    GrantEveryoneFullControl(file);
    MakeAllUsersHostKey(folder);
    EXPECT_EQ(ReadBinaryFile(file), "an earlier install's key");
    ExpectReadOnlyForUsers(file);
}

// A key that cannot be made in the folder raises, naming the file, and
// leaves no file there.
TEST(AllUsersHostKeyFailure, RaisesNamingTheFile) {
    struct Case {
        const char* name;
        std::function<bool(const String& folder, const String& file)> arrange;
    };
    const Case cases[] = {
        {"a folder in its place", [](const String&, const String& file) { return CreateDirectoryW(file.c_str(), nullptr) != 0; }},
        {"a folder others may change", [](const String& folder, const String&) { return GrantEveryoneFullControl(folder); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const String folder = root / L"Kelvara";
        const String file = folder + L"\\default.cer";
        ASSERT_TRUE(PrepareInstallFolder(folder, true));
        ASSERT_TRUE(c.arrange(folder, file));
        try {
            MakeAllUsersHostKey(folder);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(file), String::npos) << Narrow(e.Message());
        }
        EXPECT_FALSE(FileExists(file));
    }
}

}  // namespace
