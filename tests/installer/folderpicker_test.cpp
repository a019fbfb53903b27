// The installer's build of the folder picker. The picker is a real dialog
// that the test hook answers, so this runs among the window tests.
#include <gtest/gtest.h>

#include "framework/testseam.h"
#include "support/shellrun.h"

namespace {

TEST(SupportInstallerBuild, FolderPickerCancelIsMinusOne) {
    testseam::PushFolderPickerHandler([](const testseam::FolderPickerRequest&) { return testseam::FolderPickerAnswer{}; });
    String result = L"unchanged";
    EXPECT_EQ(SelectDirectoryDlg(L"Pick", L"", result), -1);
    testseam::ClearFolderPickerHandlers();
}

}  // namespace
