// The folder an all-users install creates. Wine rebuilds every descriptor
// from the Unix mode (owner: the running account; grants only for the owner,
// SYSTEM and, from the "other" bits, Everyone), so only what it keeps is
// checked there.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "installer/installtarget.h"
#include "tests/common/temp_folder.h"
#include "tests/common/links.h"

namespace {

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
