// The real start through the desktop's shell: Wine's desktop (explorer)
// answers IShellWindows like Windows' Explorer, so the chain from the desktop
// window to Shell.Application runs here as it does there.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "framework/shellexec.h"
#include "tests/common/temp_folder.h"

namespace {

TEST(DesktopShell, StartsAProgramThroughTheDesktop) {
    GetDesktopWindow();  // Wine starts its desktop process on first use
    TempFolder folder;
    const std::wstring marker = folder / L"started.txt";
    wchar_t system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
    const std::wstring parameters = L"/c echo started> \"" + marker + L"\"";
    ASSERT_EQ(RunDesktopShellExecuteW(cmd.c_str(), parameters.c_str(), nullptr, L"open", SW_HIDE), S_OK);
    // The shell starts it on its own: wait for what it leaves behind.
    for (int i = 0; i < 600 && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    EXPECT_NE(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    for (int i = 0; i < 100 && !DeleteFileW(marker.c_str()); ++i) Sleep(50);  // cmd may still hold it
}

}  // namespace
