// Shows a top-level window, as a test that belongs among the window tests
// would. window_guard_test.sh runs it as a window test and as one that is not.
#include <windows.h>

#include <gtest/gtest.h>

TEST(WindowGuardProbe, ShowsAWindow) {
    HWND window = CreateWindowExW(0, L"STATIC", L"guard probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    MSG message;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    EXPECT_TRUE(DestroyWindow(window));
}
