// Every client path must stay inside the root: lexical escapes, links and
// junctions, unusable roots.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include "engine_support.h"
#include "sftpkit/path_resolver.h"

using namespace enginetest;
using sftp::PathResolver;
using sftp::ResolvedPath;
using sftp::WinHandle;

namespace {

// Each test gets a fresh temporary tree. The root is the folder the resolver serves, with root\sub
// holding inside.txt. Beside it, a sibling folder holds secret.txt, which the escape attempts aim
// at.
class ResolverTest : public ::testing::Test {
protected:
    // An ASSERT failing in SetUp stops the test before its body, so a later refusal cannot come
    // from a fixture that was never made.
    void SetUp() override {
        root = tmp / L"root";
        outside = tmp / L"outside";
        ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((root + L"\\sub").c_str(), nullptr));
        WriteFileBytes(outside + L"\\secret.txt", "secret");
        WriteFileBytes(root + L"\\sub\\inside.txt", "inside");
    }

    // Runs both checks a client open goes through: the lexical Resolve first, then, only if it
    // passes, OpenChecked on the real file with FILE_READ_ATTRIBUTES. The result is the first
    // refusal either step gives, and the handle is dropped at once.
    int OpenStatus(const PathResolver& resolver, const std::wstring& clientPath) {
        ResolvedPath path;
        int status = resolver.Resolve(clientPath, path);
        if (status != SftpStatusOk) return status;
        WinHandle h;
        return resolver.OpenChecked(path, FILE_READ_ATTRIBUTES, 0, h);
    }

    // For names that need not exist yet, such as a file about to be created: after Resolve,
    // CheckParent judges the folder the name would go in, so a link among the parent folders is
    // caught even when the last name is missing.
    int ParentStatus(const PathResolver& resolver, const std::wstring& clientPath) {
        ResolvedPath path;
        int status = resolver.Resolve(clientPath, path);
        return status != SftpStatusOk ? status : resolver.CheckParent(path);
    }

    TempDir tmp;
    std::wstring root;
    std::wstring outside;
};

// One lexical rule: a client path and the normalized client path Resolve must return, or null
// where Resolve must answer SftpStatusPermissionDenied.
struct LexicalCase {
    const wchar_t* clientPath;
    const wchar_t* expected;  // null: refused
};

TEST_F(ResolverTest, LexicalRulesKeepPathsBelowTheRoot) {
    // Escapes through ".." are clamped at the root rather than refused: "/../../x" comes out as
    // "/x", and "/sub/../../../outside/secret.txt" names a path below the root, never the sibling
    // folder. Names that only resemble device names (CONSOLE, COM10, lpt) pass. Real device names
    // are refused in any case, with any extension, and with a space before the dot.
    const LexicalCase cases[] = {
        {L"", L"/"},
        {L"/", L"/"},
        {L".", L"/"},
        {L"a/b", L"/a/b"},
        {L"/a/./b/", L"/a/b"},
        {L"/a//b", L"/a/b"},
        {L"a\\b\\c", L"/a/b/c"},
        {L"/a/../b", L"/b"},
        {L"/../../x", L"/x"},
        {L"..\\..\\..\\x", L"/x"},
        {L"/sub/../../../outside/secret.txt", L"/outside/secret.txt"},
        {L"/.hidden", L"/.hidden"},
        {L"/a..b", L"/a..b"},
        {L"/CONSOLE", L"/CONSOLE"},
        {L"/COM10", L"/COM10"},
        {L"/lpt", L"/lpt"},
        {L"/nul_file", L"/nul_file"},
        {L"/\u00fcn\u00efcode \u6587\u4ef6", L"/\u00fcn\u00efcode \u6587\u4ef6"},
        // Drive letters and alternate data streams: any ":" at all.
        {L"C:\\Windows", nullptr},
        {L"C:/Windows", nullptr},
        {L"/C:/Windows", nullptr},
        {L"c:", nullptr},
        {L"/file.txt:stream", nullptr},
        {L"/file.txt::$DATA", nullptr},
        // UNC and Win32 namespaces.
        {L"\\\\server\\share\\x", nullptr},
        {L"//server/share/x", nullptr},
        {L"\\/server/share", nullptr},
        {L"\\\\?\\C:\\x", nullptr},
        {L"\\\\.\\PhysicalDrive0", nullptr},
        {L"/\\\\?\\C:\\x", nullptr},
        // Device names, with an extension, any case.
        {L"/CON", nullptr},
        {L"/con.txt", nullptr},
        {L"/sub/Nul", nullptr},
        {L"/aux.tar.gz", nullptr},
        {L"/PRN", nullptr},
        {L"/COM1", nullptr},
        {L"/com9.log", nullptr},
        {L"/LPT1", nullptr},
        {L"/lpt9", nullptr},
        {L"/AUX .txt", nullptr},
        {L"/COM\u00b9", nullptr},
        {L"/CONIN$", nullptr},
        {L"/sub/conout$.x", nullptr},
        // Names Windows would silently shorten.
        {L"/x.", nullptr},
        {L"/x ", nullptr},
        {L"/sub./y", nullptr},
        {L"/...", nullptr},
        // Control and wildcard characters.
        {L"/a\x01" L"b", nullptr},
        {L"/a\tb", nullptr},
        {L"/a*b", nullptr},
        {L"/a?b", nullptr},
        {L"/a\"b", nullptr},
        {L"/a<b", nullptr},
        {L"/a>b", nullptr},
        {L"/a|b", nullptr},
    };
    // Checking RootStatus first makes a broken root fail here, not as dozens of rule failures
    // inside the loop.
    PathResolver resolver(OpenRoot(root));
    ASSERT_EQ(resolver.RootStatus(), SftpStatusOk);
    for (const auto& c : cases) {
        ResolvedPath path;
        int status = resolver.Resolve(c.clientPath, path);
        if (c.expected == nullptr) {
            EXPECT_EQ(status, SftpStatusPermissionDenied) << "accepted: " << Utf8(c.clientPath);
        } else {
            EXPECT_EQ(status, SftpStatusOk) << "refused: " << Utf8(c.clientPath);
            EXPECT_EQ(path.clientPath, c.expected) << Utf8(c.clientPath);
        }
    }
    ResolvedPath embeddedNul;
    // The explicit length of 4 keeps the NUL inside the string; built from the literal alone, the
    // string would stop at "/a".
    EXPECT_NE(resolver.Resolve(std::wstring(L"/a\0b", 4), embeddedNul), SftpStatusOk);
    ResolvedPath longName;
    // One name of 256 characters is refused while 255 is accepted, so the bound applies to each
    // name's length.
    EXPECT_NE(resolver.Resolve(L"/" + std::wstring(256, L'x'), longName), SftpStatusOk);
    EXPECT_EQ(resolver.Resolve(L"/" + std::wstring(255, L'x'), longName), SftpStatusOk);
}

TEST_F(ResolverTest, ResolvedPathsNameTheFilesBelowTheRoot) {
    PathResolver resolver(OpenRoot(root));
    ResolvedPath path;
    // The ".." keeps the path inside, and fullPath must name the real file on disk, which reading
    // its contents proves.
    ASSERT_EQ(resolver.Resolve(L"/x/../sub/inside.txt", path), SftpStatusOk);
    EXPECT_FALSE(path.isRoot);
    EXPECT_EQ(ReadFileBytes(path.fullPath), "inside");
    // "/.." clamps to the root, which Resolve flags with isRoot and maps to the root folder
    // itself.
    ASSERT_EQ(resolver.Resolve(L"/..", path), SftpStatusOk);
    EXPECT_TRUE(path.isRoot);
    EXPECT_TRUE(IsDir(path.fullPath));
    // The root may be given with a trailing separator or forward slashes.
    std::wstring slashed = root + L"\\";
    // Every backslash becomes a forward slash, so the second resolver gets the same folder spelled
    // with forward slashes and a trailing one.
    for (auto& c : slashed) if (c == L'\\') c = L'/';
    PathResolver other(OpenRoot(slashed));
    ASSERT_EQ(other.RootStatus(), SftpStatusOk);
    ASSERT_EQ(other.Resolve(L"sub/inside.txt", path), SftpStatusOk);
    EXPECT_EQ(ReadFileBytes(path.fullPath), "inside");
}

// A null root handle stands for a missing root folder: every path, the root included, answers
// SftpStatusNoSuchFile rather than a permission refusal.
TEST_F(ResolverTest, WithoutARootFolderNothingIsFound) {
    PathResolver resolver(nullptr);
    EXPECT_EQ(resolver.RootStatus(), SftpStatusNoSuchFile);
    ResolvedPath path;
    EXPECT_EQ(resolver.Resolve(L"/", path), SftpStatusNoSuchFile);
    EXPECT_EQ(resolver.Resolve(L"/sub", path), SftpStatusNoSuchFile);
}

TEST_F(ResolverTest, ASiblingFolderWithTheSamePrefixIsOutside) {
    // "root2" starts with the same characters as "root", so a containment check that compared path
    // text by prefix would take it as inside.
    std::wstring sibling = tmp / L"root2";
    ASSERT_TRUE(CreateDirectoryW(sibling.c_str(), nullptr));
    PathResolver resolver(OpenRoot(root));
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder rather than a file.
    WinHandle h(CreateFileW(sibling.c_str(), FILE_READ_ATTRIBUTES, sftp::kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(h);
    EXPECT_FALSE(resolver.Contains(h.get()));
    WinHandle in(CreateFileW((root + L"\\sub").c_str(), FILE_READ_ATTRIBUTES, sftp::kShareAll, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(in);
    EXPECT_TRUE(resolver.Contains(in.get()));
    // root\sub is inside the root yet is not the root, so Contains and IsRoot must give different
    // answers for it.
    EXPECT_FALSE(resolver.IsRoot(in.get()));
}

TEST_F(ResolverTest, LinksLeadingOutsideAreRefused) {
    // Making links can need a privilege the account lacks, so the test skips rather than fails
    // when any of the three links cannot be made.
    if (!MakeSymlink(root + L"\\outdir", outside, true) ||
        !MakeSymlink(root + L"\\outfile", outside + L"\\secret.txt", false) ||
        !MakeSymlink(root + L"\\indir", root + L"\\sub", true)) {
        GTEST_SKIP() << "this platform or account cannot make symbolic links";
    }
    PathResolver resolver(OpenRoot(root));
    // Each of these names is lexically inside the root; only following the links shows they lead
    // to the sibling folder, so Resolve passes and the refusal must come from OpenChecked or
    // CheckParent.
    EXPECT_EQ(OpenStatus(resolver, L"/outdir"), SftpStatusPermissionDenied);
    EXPECT_EQ(OpenStatus(resolver, L"/outdir/secret.txt"), SftpStatusPermissionDenied);
    EXPECT_EQ(OpenStatus(resolver, L"/outfile"), SftpStatusPermissionDenied);
    EXPECT_EQ(ParentStatus(resolver, L"/outdir/new.txt"), SftpStatusPermissionDenied);
    // A link that stays inside is fine.
    EXPECT_EQ(OpenStatus(resolver, L"/indir/inside.txt"), SftpStatusOk);
    EXPECT_EQ(ParentStatus(resolver, L"/indir/new.txt"), SftpStatusOk);
    // The secret file must still hold its original bytes after all the refused attempts.
    EXPECT_EQ(ReadFileBytes(outside + L"\\secret.txt"), "secret");
}

TEST_F(ResolverTest, ARootThatIsItselfALinkStillWorks) {
    std::wstring linkedRoot = tmp / L"linkedroot";
    if (!MakeSymlink(linkedRoot, root, true)) GTEST_SKIP() << "cannot make symbolic links here";
    PathResolver resolver(OpenRoot(linkedRoot));
    // The resolver is given the link's path as its root; opening "/" and a file below it must
    // still pass.
    ASSERT_EQ(resolver.RootStatus(), SftpStatusOk);
    EXPECT_EQ(OpenStatus(resolver, L"/sub/inside.txt"), SftpStatusOk);
    EXPECT_EQ(OpenStatus(resolver, L"/"), SftpStatusOk);
}

// A mount point (junction) made through the reparse-point control code.
bool MakeJunction(const std::wstring& at, const std::wstring& target) {
    // The junction needs an existing empty folder to carry the reparse point.
    if (!CreateDirectoryW(at.c_str(), nullptr)) return false;
    // FILE_FLAG_OPEN_REPARSE_POINT opens the new folder itself rather than anything it points at,
    // and GENERIC_WRITE allows setting its reparse data.
    WinHandle dir(CreateFileW(at.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!dir) return false;
    std::wstring substitute = L"\\??\\" + target;
    // The buffer is a 16-byte header, then the substitute name with its terminating NUL, then an
    // empty print name with its own NUL. For a target of "C:\t" the substitute has 8 characters,
    // so the buffer is 16 + 10 * 2 = 36 bytes.
    std::vector<uint8_t> buf(16 + (substitute.size() + 2) * sizeof(wchar_t));
    // Stores the low 16 bits of value, little-endian, at a byte offset in buf.
    auto put16 = [&](size_t at16, size_t value) {
        buf[at16] = static_cast<uint8_t>(value);
        buf[at16 + 1] = static_cast<uint8_t>(value >> 8);
    };
    DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    memcpy(buf.data(), &tag, 4);
    size_t nameBytes = substitute.size() * sizeof(wchar_t);
    // Continuing the example: the data length is 36 - 8 = 28, the name length is 16 bytes, and the
    // print name starts at 18, just past the substitute's NUL.
    put16(4, buf.size() - 8);       // data length
    put16(8, 0);                    // substitute name offset
    put16(10, nameBytes);           // substitute name length
    put16(12, nameBytes + 2);       // print name offset
    put16(14, 0);                   // print name length
    // The two NULs need no writing, since the vector starts zeroed.
    memcpy(buf.data() + 16, substitute.data(), nameBytes);
    DWORD returned = 0;
    if (!DeviceIoControl(dir.get(), FSCTL_SET_REPARSE_POINT, buf.data(), static_cast<DWORD>(buf.size()), nullptr,
                         0, &returned, nullptr)) {
        // The handle was opened with share mode 0, which blocks removing the folder, so it must
        // close before RemoveDirectoryW; otherwise a half-made folder would stay behind.
        dir.Close();
        RemoveDirectoryW(at.c_str());
        return false;
    }
    return true;
}

TEST_F(ResolverTest, JunctionsLeadingOutsideAreRefused) {
    if (!MakeJunction(root + L"\\junction", outside)) GTEST_SKIP() << "junctions are not supported here";
    PathResolver resolver(OpenRoot(root));
    // A junction is a second kind of reparse point besides symbolic links; the refusal must hold
    // both for an existing file through it and for a new name beneath it.
    EXPECT_EQ(OpenStatus(resolver, L"/junction/secret.txt"), SftpStatusPermissionDenied);
    EXPECT_EQ(ParentStatus(resolver, L"/junction/new.txt"), SftpStatusPermissionDenied);
}

}  // namespace
