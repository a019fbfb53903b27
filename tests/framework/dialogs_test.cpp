#include <gtest/gtest.h>

#include <filesystem>

#include "framework/dialogs.h"
#include "framework/forms.h"
#include "framework/shellexec.h"
#include "framework/stdctrls.h"
#include "framework/testseam.h"

namespace {

TEST(MessageDialog, ShowsTheTextAndReturnsWhenClosed) {
    String text;
    bool isDefault = false;
    testseam::PushFormHandler([&](TForm& f) {
        EXPECT_EQ(f.Name(), L"MessageDialog");
        EXPECT_EQ(f.Caption(), Application->Title());
        text = static_cast<TLabel*>(testseam::FindControl(f, L"lblMessage"))->Text();
        isDefault = static_cast<TButton*>(testseam::FindControl(f, L"btnOk"))->Default();
        testseam::PostKeyToFocus(VK_RETURN);  // the platform's boxes close on Enter
    });
    TDialogServiceSync::ShowMessage(L"Error to execute open web page: x");
    EXPECT_EQ(text, L"Error to execute open web page: x");
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(testseam::PendingFormHandlers(), 0);
}

TEST(FolderPicker, ChosenFolderAndCancel) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kelvara_pick_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder);
    String caption;
    testseam::PushFolderPickerHandler([&](const testseam::FolderPickerRequest& request) {
        caption = request.caption;
        EXPECT_NE(request.dialog, nullptr);
        return testseam::FolderPickerAnswer{true, folder.wstring()};
    });
    String chosen = L"old";
    EXPECT_TRUE(SelectDirectory(L"Select directory for server", L"", chosen));
    EXPECT_EQ(caption, L"Select directory for server");
    EXPECT_TRUE(fs::equivalent(fs::path(chosen), folder));

    testseam::PushFolderPickerHandler([](const testseam::FolderPickerRequest&) { return testseam::FolderPickerAnswer{}; });
    chosen = L"old";
    EXPECT_FALSE(SelectDirectory(L"Select", folder.wstring(), chosen));
    EXPECT_EQ(chosen, L"");
    fs::remove_all(folder);
}

TEST(ShellSeam, InjectedFunctionsReplaceTheRealOnesInScope) {
    {
        testseam::ScopedShellExecute fake([](HWND, LPCWSTR verb, LPCWSTR, LPCWSTR, LPCWSTR, INT) {
            return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(String(verb) == L"runas" ? 5 : 42));
        });
        EXPECT_EQ(reinterpret_cast<INT_PTR>(RunShellExecuteW(nullptr, L"runas", L"x", nullptr, nullptr, 1)), 5);
        testseam::ScopedCreateProcess noStart([](auto...) -> BOOL {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        });
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        wchar_t cmd[] = L"cmd.exe /c exit";
        EXPECT_FALSE(RunCreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    }
    // Back to the real shell: a missing file fails.
    EXPECT_LE(reinterpret_cast<INT_PTR>(RunShellExecuteW(nullptr, L"open", L"C:\\no\\such\\file.exe", nullptr, nullptr, 1)), 32);
}

}  // namespace
