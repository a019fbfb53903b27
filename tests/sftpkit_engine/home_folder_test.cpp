// The root folder as the kit opens it when it is given: what cannot serve
// is named with its reason, and a link or junction is followed only when
// the running account, SYSTEM or Administrators own it. Wine opens what a
// link leads to and keeps no owner for a link of its own, so what the name
// is and whose it is are stood in for through the seams.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <functional>

#include "engine_support.h"
#include "framework/security.h"
#include "framework/testseam.h"
#include "sftpkit/home_folder.h"
#include "sftpkit/path_resolver.h"

using namespace enginetest;
using sftp::HomeFolder;

namespace {

using ScopedLinkOwner = testseam::ScopedOverride<sftp::LinkOwnerFn, sftp::SetLinkOwnerQuery>;
using ScopedNamedAttributes = testseam::ScopedOverride<sftp::NamedAttributesFn, sftp::SetNamedAttributesQuery>;

// What Windows tells of a handle opened on a name without following it.
DWORD OwnAttributes(HANDLE named) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(named, FileAttributeTagInfo, &info, sizeof info)) return INVALID_FILE_ATTRIBUTES;
    return info.FileAttributes;
}

std::vector<BYTE> Sid(const wchar_t* text) {
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(text, &sid)) return {};
    const auto* bytes = static_cast<const BYTE*>(sid);
    std::vector<BYTE> result(bytes, bytes + GetLengthSid(sid));
    LocalFree(sid);
    return result;
}

std::wstring Quoted(const std::wstring& dir) { return L"The home directory \"" + dir + L"\" "; }

class HomeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = tmp / L"home";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        WriteFileBytes(folder + L"\\inside.txt", "inside");
    }

    // Serves: a name inside it is found through the folder opened.
    static bool Serves(const std::shared_ptr<const HomeFolder>& home) {
        sftp::PathResolver resolver(home);
        sftp::ResolvedPath path;
        sftp::WinHandle h;
        return resolver.Resolve(L"/inside.txt", path) == SftpStatusOk &&
               resolver.OpenChecked(path, FILE_READ_ATTRIBUTES, 0, h) == SftpStatusOk;
    }

    TempDir tmp;
    std::wstring folder;
};

TEST_F(HomeFolderTest, WhatCannotServeIsNamedWithItsReason) {
    WriteFileBytes(tmp / L"plainfile", "x");
    const std::wstring driveRelative = folder.substr(0, 2) + L"dir";  // "C:dir"
    const std::wstring notFull = L"is not a full path.";
    const struct {
        std::wstring dir;
        std::wstring why;
    } cases[] = {
        {L"", L"No home directory is set."},
        {L"relative\\dir", Quoted(L"relative\\dir") + notFull},
        {L"\\rooted\\no\\drive", Quoted(L"\\rooted\\no\\drive") + notFull},
        {driveRelative, Quoted(driveRelative) + notFull},
        {L"\\\\?\\" + folder, Quoted(L"\\\\?\\" + folder) + notFull},
        {tmp / L"missing", Quoted(tmp / L"missing") + L"does not exist."},
        {tmp / L"missing\\below", Quoted(tmp / L"missing\\below") + L"does not exist."},
        {tmp / L"plainfile", Quoted(tmp / L"plainfile") + L"is not a folder."},
    };
    for (const auto& c : cases) {
        std::wstring why;
        EXPECT_EQ(HomeFolder::Open(c.dir, why), nullptr) << Utf8(c.dir);
        EXPECT_EQ(why, c.why) << Utf8(c.dir);
    }
    std::wstring why;
    EXPECT_EQ(HomeFolder::Open(std::wstring(L"C:\\a\0b", 6), why), nullptr);
}

TEST_F(HomeFolderTest, AFolderGivenInAnyFormServes) {
    std::wstring slashed = folder + L"\\";
    for (auto& c : slashed) if (c == L'\\') c = L'/';
    for (const std::wstring& dir : {folder, folder + L"\\", slashed}) {
        std::wstring why;
        std::shared_ptr<const HomeFolder> home = HomeFolder::Open(dir, why);
        ASSERT_NE(home, nullptr) << Utf8(why);
        EXPECT_TRUE(Serves(home)) << Utf8(dir);
    }
}

struct OwnerCase {
    const char* name;
    std::function<std::vector<BYTE>()> owner;
    const wchar_t* refusal;  // null: followed
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class LinkOwnerTest : public HomeFolderTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(LinkOwnerTest, ALinkIsFollowedOnlyForTheAccountsThatOwnTheMachineOrTheProgram) {
    const std::wstring link = tmp / L"linked";
    if (!MakeSymlink(link, folder, true)) GTEST_SKIP() << "this platform or account cannot make symbolic links";
    // Windows shows the link itself; Wine's handle is the folder it leads to.
    ScopedNamedAttributes shown([&link](const std::wstring& path, HANDLE named) -> DWORD {
        if (!sftp::EqualsNoCase(path, L"\\\\?\\" + link)) return OwnAttributes(named);
        return FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    });
    int asked = 0;
    ScopedLinkOwner owner([this, &asked](HANDLE h) {
        EXPECT_NE(h, nullptr);
        ++asked;
        return GetParam().owner();
    });
    std::wstring why;
    std::shared_ptr<const HomeFolder> home = HomeFolder::Open(link, why);
    EXPECT_EQ(asked, 1);
    if (GetParam().refusal == nullptr) {
        ASSERT_NE(home, nullptr) << Utf8(why);
        EXPECT_TRUE(Serves(home));
    } else {
        EXPECT_EQ(home, nullptr);
        EXPECT_EQ(why, Quoted(link) + GetParam().refusal);
    }
    // A folder that is no link is not asked about.
    asked = 0;
    EXPECT_NE(HomeFolder::Open(folder, why), nullptr);
    EXPECT_EQ(asked, 0);
}

constexpr const wchar_t* kOtherOwner = L"is a link or junction that another account owns.";

INSTANTIATE_TEST_SUITE_P(
    Owners, LinkOwnerTest,
    ::testing::Values(OwnerCase{"RunningAccount", [] { return ProcessUserSid(); }, nullptr},
                      OwnerCase{"System", [] { return Sid(L"S-1-5-18"); }, nullptr},
                      OwnerCase{"Administrators", [] { return Sid(L"S-1-5-32-544"); }, nullptr},
                      OwnerCase{"AnotherUser", [] { return Sid(L"S-1-5-21-1004336348-1177238915-682003330-1013"); },
                                kOtherOwner},
                      OwnerCase{"Users", [] { return Sid(L"S-1-5-32-545"); }, kOtherOwner},
                      OwnerCase{"Everyone", [] { return Sid(L"S-1-1-0"); }, kOtherOwner},
                      OwnerCase{"Unreadable", [] { return std::vector<BYTE>(); },
                                L"is a link or junction whose owner cannot be read."}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

// What the name is, is asked once, of the folder then kept. Swapped right
// after for a link (one that another account owns), it is not followed: the
// folder kept is the one opened, and no longer at its path, it serves nothing.
TEST_F(HomeFolderTest, AFolderSwappedForALinkOnceOpenedIsNotFollowed) {
    const std::wstring moved = tmp / L"home-moved";
    const std::wstring outside = tmp / L"outside";
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    WriteFileBytes(outside + L"\\inside.txt", "theirs");
    ScopedLinkOwner owner([](HANDLE) { return Sid(L"S-1-5-21-1004336348-1177238915-682003330-1013"); });
    bool swapped = false;
    ScopedNamedAttributes swapOnceAsked([&](const std::wstring&, HANDLE named) {
        DWORD attributes = OwnAttributes(named);
        swapped = SwapForLink(folder, moved, outside);
        return attributes;
    });
    std::wstring why;
    std::shared_ptr<const HomeFolder> home = HomeFolder::Open(folder, why);
    if (!swapped) GTEST_SKIP() << "this platform or account cannot make symbolic links";
    ASSERT_NE(home, nullptr) << Utf8(why);
    sftp::WinHandle opened(CreateFileW(moved.c_str(), FILE_READ_ATTRIBUTES, sftp::kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    EXPECT_TRUE(sftp::SameFile(home->Handle(), opened.get()));
    EXPECT_FALSE(Serves(home));
}

TEST_F(HomeFolderTest, ALinkToNothingDoesNotExist) {
    const std::wstring link = tmp / L"dangling";
    if (!MakeSymlink(link, tmp / L"nothing-here", true)) GTEST_SKIP() << "cannot make symbolic links here";
    std::wstring why;
    EXPECT_EQ(HomeFolder::Open(link, why), nullptr);
    EXPECT_EQ(why, Quoted(link) + L"does not exist.");
}

}  // namespace
