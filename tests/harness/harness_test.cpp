// The test launcher must give every Windows test a display and a working prefix.
#include <windows.h>

#include <gtest/gtest.h>

TEST(Harness, CreatesARealWindowOnThePrivateDisplay) {
    HWND window = CreateWindowExW(0, L"STATIC", L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(DestroyWindow(window));
}

TEST(Harness, LocalAppDataIsSet) {
    wchar_t value[MAX_PATH] = {};
    EXPECT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", value, MAX_PATH), 0u);
}
