// Path splitting, masks and the file/folder functions of the run-time library.
#include <gtest/gtest.h>

#include "framework/ioutils.h"
#include "framework/masks.h"
#include "tempfolder.h"
#include "tests/common/links.h"

namespace {

struct SplitCase {
    const wchar_t* path;
    const wchar_t* directory;
    const wchar_t* name;
    const wchar_t* nameWithoutExtension;
    const wchar_t* extension;
};

TEST(PathSplit, FolderNameAndExtensionOfPaths)
{
    const SplitCase cases[] = {
        {L"C:\\a\\b.tar.gz", L"C:\\a", L"b.tar.gz", L"b.tar", L".gz"},
        {L"C:\\a.txt", L"C:\\", L"a.txt", L"a", L".txt"},
        {L"C:\\a\\", L"C:\\a", L"", L"", L""},  // a trailing separator names the folder itself
        {L"C:\\a\\\\b", L"C:\\a", L"b", L"b", L""},
        {L"C:\\", L"", L"", L"", L""},
        {L"C:file.txt", L"C:", L"file.txt", L"file", L".txt"},
        {L"\\\\srv\\share\\dir\\f.txt", L"\\\\srv\\share\\dir", L"f.txt", L"f", L".txt"},
        {L"\\\\srv\\share\\f", L"\\\\srv\\share", L"f", L"f", L""},
        {L"\\\\srv\\share", L"", L"share", L"share", L""},
        {L"\\top.txt", L"\\", L"top.txt", L"top", L".txt"},
        {L"rel\\name.", L"rel", L"name.", L"name", L""},
        {L"D:/x/y.ini", L"D:/x", L"y.ini", L"y", L".ini"},
        {L"plain", L"", L"plain", L"plain", L""},
        {L"", L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "path " << testing::PrintToString(String(c.path)));
        EXPECT_EQ(TPath::GetDirectoryName(c.path), c.directory);
        EXPECT_EQ(TPath::GetFileName(c.path), c.name);
        EXPECT_EQ(TPath::GetFileNameWithoutExtension(c.path), c.nameWithoutExtension);
        EXPECT_EQ(TPath::GetExtension(c.path), c.extension);
    }
}

TEST(PathSplit, RootsDrivesAndTrailingSeparators)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* drive;
        const wchar_t* root;
        bool isRoot;
        const wchar_t* trimmed;
    };
    const Case cases[] = {
        {L"C:\\data\\x.txt", L"C:", L"C:\\", false, L"C:\\data\\x.txt"},
        {L"C:\\", L"C:", L"C:\\", true, L"C:\\"},
        {L"C:\\\\", L"C:", L"C:\\", true, L"C:\\"},
        {L"c:\\dir\\\\", L"c:", L"c:\\", false, L"c:\\dir"},
        {L"\\\\srv\\share", L"\\\\srv\\share", L"\\\\srv\\share\\", true, L"\\\\srv\\share"},
        {L"\\\\srv\\share\\", L"\\\\srv\\share", L"\\\\srv\\share\\", true, L"\\\\srv\\share"},
        {L"\\\\srv\\share\\d\\", L"\\\\srv\\share", L"\\\\srv\\share\\", false, L"\\\\srv\\share\\d"},
        {L"data\\x.txt", L"", L"", false, L"data\\x.txt"},
        {L"\\", L"", L"\\", true, L"\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "path " << testing::PrintToString(String(c.path)));
        EXPECT_EQ(ExtractFileDrive(c.path), c.drive);
        EXPECT_EQ(TPath::GetPathRoot(c.path), c.root);
        EXPECT_EQ(TPath::IsRootPath(c.path), c.isRoot);
        EXPECT_EQ(TPath::DropTrailingSeparators(c.path), c.trimmed);
    }
}

TEST(PathSplit, InvalidCharactersAreRejected)
{
    for (const wchar_t* bad : {L"C:\\a|b", L"C:\\a\"b", L"C:\\<x>", L"C:\\a*", L"C:\\a?", L"C:\\a\nb"}) {
        EXPECT_FALSE(TPath::HasValidPathChars(bad));
        EXPECT_THROW(TPath::GetDirectoryName(bad), EArgumentException);
        EXPECT_THROW(TPath::GetFullPath(bad), EArgumentException);
    }
    EXPECT_THROW(TPath::GetFullPath(L""), EArgumentException);
}

TEST(PathSplit, FullPathAndCombine)
{
    EXPECT_EQ(TPath::GetFullPath(L"C:\\a\\..\\b\\.\\c"), L"C:\\b\\c");
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_EQ(TPath::GetFullPath(L"rel"), TPath::Combine(current, L"rel"));
    EXPECT_EQ(TPath::Combine(L"C:\\", L"x"), L"C:\\x");
    EXPECT_EQ(TPath::Combine(L"C:\\a\\", L"\\x"), L"C:\\a\\x");
}

TEST(PathSplit, HomeAndModuleFolderExist)
{
    String home = TPath::GetHomePath();
    ASSERT_FALSE(home.empty());
    EXPECT_TRUE(DirectoryExists(home));
    EXPECT_TRUE(FileExists(TPath::Combine(GetModuleFolder(), L"support_files_test.exe")));
}

TEST(FileFunctions, WorkOnNamesOutsideTheAnsiCodePage)
{
    TempFolder temp;
    wchar_t missing = CharMissingFrom(CP_ACP);
    ASSERT_NE(missing, 0);
    String folder = temp / (String(L"f ") + missing);
    String file = folder + L"\\" + missing + L".txt";

    EXPECT_FALSE(DirectoryExists(folder));
    TDirectory::CreateDirectory(folder + L"\\deeper\\still");
    EXPECT_TRUE(DirectoryExists(folder + L"\\deeper\\still"));
    EXPECT_FALSE(FileExists(folder));

    TFile::WriteAllBytes(file, "abc", 3);
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_EQ(TFile::GetSize(file), 3);

    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    TDirectory::Delete(folder, true);
    EXPECT_FALSE(DirectoryExists(folder));
    EXPECT_FALSE(FileExists(file));
}

// A link counts as what it leads to, a broken one as missing: real links
// first (Unix links under Wine), then links as Windows shows them, by their
// own attributes, which Wine cannot make.
TEST(FileFunctions, ExistenceFollowsLinks)
{
    TempFolder temp;
    const String file = temp.Write(L"target.txt", "abc");
    const String folder = temp / L"folder";
    TDirectory::CreateDirectory(folder);
    struct Link {
        const wchar_t* name;
        String target;
        bool folderLink;  // made as a link to a folder
        bool isFile, isFolder;
    };
    const Link links[] = {
        {L"to-file", file, false, true, false},
        {L"to-folder", folder, true, false, true},
        {L"broken", temp / L"gone.txt", false, false, false},
        {L"broken-folder", temp / L"gone", true, false, false},
    };
    TestLinks made;
    std::set<String> fileLinks, folderLinks;
    for (const Link& link : links) {
        if (!made.Make(temp / link.name, link.target, link.folderLink)) GTEST_SKIP() << "no symbolic links here";
        (link.folderLink ? folderLinks : fileLinks).insert(temp / link.name);
    }
    auto expectFollowed = [&] {
        for (const Link& link : links) {
            SCOPED_TRACE(testing::PrintToString(String(link.name)));
            EXPECT_EQ(FileExists(temp / link.name), link.isFile);
            EXPECT_EQ(DirectoryExists(temp / link.name), link.isFolder);
            EXPECT_EQ(TFile::Exists(temp / link.name), link.isFile);
            EXPECT_EQ(TDirectory::Exists(temp / link.name), link.isFolder);
        }
    };
    expectFollowed();
    WindowsLinkView windows(fileLinks, folderLinks);
    expectFollowed();
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(DirectoryExists(folder));
}

TEST(FileFunctions, FailuresRaiseWithThePath)
{
    TempFolder temp;
    String missing = temp / L"missing.txt";
    try {
        TFile::Delete(missing);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message().find(missing), String::npos);
    }
    EXPECT_THROW(TDirectory::Delete(temp / L"nothing"), EInOutError);
    TFile::WriteAllBytes(temp / L"full", "x", 1);
    TDirectory::CreateDirectory(temp / L"busy");
    TFile::WriteAllBytes(temp / L"busy\\x", "x", 1);
    EXPECT_THROW(TDirectory::Delete(temp / L"busy"), EInOutError);  // not empty, not recursive
    EXPECT_TRUE(FileExists(temp / L"busy\\x"));
}

TEST(Mask, WildcardsSetsAndCase)
{
    struct Case {
        const wchar_t* mask;
        const wchar_t* name;
        bool caseSensitive;
        bool matches;
    };
    const Case cases[] = {
        {L"*.txt", L"a.txt", false, true},
        {L"*.txt", L"A.TXT", false, true},
        {L"*.txt", L"A.TXT", true, false},
        {L"*.txt", L"a.txt.bak", false, false},
        {L"*", L"", false, true},
        {L"*", L"anything.at.all", true, true},
        {L"a?c", L"abc", false, true},
        {L"a?c", L"ac", false, false},
        {L"*a*b*", L"xxaxxbxx", false, true},
        {L"*a*b", L"abab", false, true},
        {L"*a*b", L"abba", false, false},
        {L"[a-c]x", L"Bx", false, true},
        {L"[a-c]x", L"Bx", true, false},
        {L"[!a-c]x", L"dx", false, true},
        {L"[!a-c]x", L"ax", false, false},
        {L"\x00E9t\x00E9.*", L"\x00C9T\x00C9.doc", false, true},
        {L"readme", L"readme.txt", false, false},
        {L"", L"", false, true},
        {L"", L"a", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(String(c.mask)) << " ~ "
                                        << testing::PrintToString(String(c.name)));
        EXPECT_EQ(TMask(c.mask, c.caseSensitive).Matches(c.name), c.matches);
    }
}

TEST(Mask, UnclosedSetIsAnError)
{
    EXPECT_THROW(TMask(L"a[bc", false), EMaskException);
}

} // namespace
