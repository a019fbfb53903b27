// Records that name symbolic links: existence follows the link. (Deleting
// one removes the link itself on Windows; Wine's DeleteFileW removes what a
// Unix link leads to, so that part is not shown here.)
#include <gtest/gtest.h>

#include <memory>

#include "framework/ioutils.h"
#include "support/txvmemo_class.h"
#include "tests/common/links.h"
#include "tests/common/temp_folder.h"
#include "tests/uninstaller/logfixture.h"
#include "uninstaller/installlog.h"

namespace {

using Lines = std::vector<String>;

TEST(RecordLinks, ALinkToAFileIsDeletedABrokenOneIsMissing)
{
    TempFolder temp;
    const String folder = temp / L"inst";
    TDirectory::CreateDirectory(folder);
    WriteLog(folder + L"\\uninstall.dat", {L"SOFTWARENAME=Kelvara", L"REGKEYHOME=meonly;Software\\Kelvara"});
    TInstallLog log(folder + L"\\uninstall.dat", ScrambleKey);
    const String target = temp.Write(L"program.exe", "a program");
    const String link = folder + L"\\kelvara.exe";
    const String broken = folder + L"\\kelvara.chm";
    TestLinks links;
    if (!links.Make(link, target, false)) GTEST_SKIP() << "no symbolic links here";
    ASSERT_TRUE(links.Make(broken, temp / L"gone.chm", false));
    WindowsLinkView windows({link, broken}, {});

    TxvMemo memo(nullptr);
    EXPECT_EQ(log.ProcessRecord(L"RESOURCE", link, &memo), 0);
    EXPECT_EQ(log.ProcessRecord(L"RESOURCE", broken, &memo), 0);
    EXPECT_EQ(MemoLines(memo), (Lines{L"File deleted: " + link, L"The file not exists: " + broken}));
}

}  // namespace
