#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/forms.h"
#include "framework/testseam.h"
#include "support/shellrun.h"
#include "tests/common/temp_folder.h"

namespace fs = std::filesystem;

namespace {

fs::path HelperPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / L"argv_dump.exe";
}

// Lines the helper wrote: its working folder, then its arguments.
std::vector<String> WaitForDump(const fs::path& file) {
    for (int i = 0; i < 200 && !fs::exists(file); ++i) Sleep(50);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    String text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    std::vector<String> lines;
    std::wstringstream stream(text);
    String line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

class ShellRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(TForm::CreateNew(nullptr));
        dump = fs::path(temp.Path()) / L"dump.txt";
        SetEnvironmentVariableW(L"KELVARA_ARGV_DUMP", dump.c_str());
    }
    void TearDown() override { SetEnvironmentVariableW(L"KELVARA_ARGV_DUMP", nullptr); }
    TempFolder temp;
    fs::path dump;
    std::unique_ptr<TForm> form;
};

TEST_F(ShellRunTest, ParametersAndWorkingFolderReachTheProgram) {
    ASSERT_TRUE(fs::exists(HelperPath())) << HelperPath();
    const fs::path work = fs::path(temp.Path()) / L"work dir";
    fs::create_directories(work);
    const String parameters = L"add \"HKCU\\Software\" /v kelvara";
    const String directory = work.wstring();
    ASSERT_EQ(ShellRun(form->Handle(), L"open", HelperPath().wstring(), &parameters, &directory, SW_HIDE), 0);
    const std::vector<String> lines = WaitForDump(dump);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(fs::equivalent(fs::path(lines[0]), work)) << lines[0];
    EXPECT_EQ(lines[1], L"add");
    EXPECT_EQ(lines[2], L"HKCU\\Software");
    EXPECT_EQ(lines[3], L"/v");
    EXPECT_EQ(lines[4], L"kelvara");
}

TEST_F(ShellRunTest, WithoutParametersAndFolderNeitherIsPassed) {
    wchar_t cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    ASSERT_EQ(ShellRun(form->Handle(), L"open", HelperPath().wstring(), nullptr, nullptr, SW_HIDE), 0);
    const std::vector<String> lines = WaitForDump(dump);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(fs::equivalent(fs::path(lines[0]), fs::path(cwd)));
}

TEST_F(ShellRunTest, MissingFileFails) {
    EXPECT_EQ(ShellRun(form->Handle(), L"open", (fs::path(temp.Path()) / L"missing.exe").wstring(), nullptr, nullptr, SW_SHOWNORMAL), -1);
}

TEST_F(ShellRunTest, ShellResultsUpTo32AreFailuresAndArgumentsPassAsGiven) {
    // Wine cannot decline an elevation prompt: the shell is replaced.
    struct Seen {
        HWND hwnd;
        String verb, file;
        bool hasParams, hasDir;
        String params, dir;
        INT show;
    } seen{};
    INT_PTR answer = 0;
    testseam::ScopedShellExecute shell([&](HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR params, LPCWSTR dir, INT show) {
        seen = Seen{hwnd, verb, file, params != nullptr, dir != nullptr, params ? params : L"", dir ? dir : L"", show};
        return reinterpret_cast<HINSTANCE>(answer);
    });
    const String params = L"//allusers", empty;
    for (INT_PTR value : {0, 2, 5, 31, 32}) {
        answer = value;
        EXPECT_EQ(ShellRun(form->Handle(), L"runas", L"C:\\setup.exe", &params, nullptr, SW_SHOWNORMAL), -1) << value;
    }
    EXPECT_EQ(seen.hwnd, form->WindowHandle());
    EXPECT_EQ(seen.verb, L"runas");
    EXPECT_EQ(seen.file, L"C:\\setup.exe");
    EXPECT_TRUE(seen.hasParams);
    EXPECT_EQ(seen.params, L"//allusers");
    EXPECT_FALSE(seen.hasDir);
    EXPECT_EQ(seen.show, SW_SHOWNORMAL);
    answer = 33;
    EXPECT_EQ(ShellRun(form->Handle(), L"", L"", &empty, &empty, 0), 0);
    EXPECT_TRUE(seen.hasParams && seen.hasDir);
    EXPECT_EQ(seen.verb, L"");
    EXPECT_EQ(seen.params, L"");
}

TEST(ShowMessageText, ShowsTheTextAndReturnsZero) {
    String text;
    testseam::PushFormHandler([&](TForm& f) {
        text = static_cast<TTextControl*>(testseam::FindControl(f, L"lblMessage"))->Text();
        testseam::PressCloseBox(f);
    });
    EXPECT_EQ(ShowMessageText(L"Error to execute open E-Mail: x"), 0);
    EXPECT_EQ(text, L"Error to execute open E-Mail: x");
}

TEST(SelectDirectoryDlg, ChosenGivesZeroCancelGivesMinusOneAndEmptiesTheResult) {
    String caption;
    testseam::PushFolderPickerHandler([&](const testseam::FolderPickerRequest& r) {
        caption = r.caption;
        return testseam::FolderPickerAnswer{true, L"C:\\windows"};
    });
    String result = L"before";
    EXPECT_EQ(SelectDirectoryDlg(L"Select directory for server", L"", result), 0);
    EXPECT_EQ(result, L"C:\\windows");
    EXPECT_EQ(caption, L"Select directory for server");
    testseam::PushFolderPickerHandler([](const testseam::FolderPickerRequest&) { return testseam::FolderPickerAnswer{}; });
    EXPECT_EQ(SelectDirectoryDlg(L"Select", L"C:\\", result), -1);
    EXPECT_EQ(result, L"");
}

TEST(MinInt, SmallerOrTheSecondWhenEqual) {
    EXPECT_EQ(MinInt(3, -2), -2);
    EXPECT_EQ(MinInt(-2, 3), -2);
    EXPECT_EQ(MinInt(5, 5), 5);
    EXPECT_EQ(MinInt(INT_MIN, INT_MAX), INT_MIN);
}

}  // namespace
