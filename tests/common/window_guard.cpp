// Linked into every test program. The window tests share one display and take
// turns on it, because focus and activation there are global. A program that
// runs beside them and shows or activates a top-level window takes the focus
// from whichever window test is checking it. When ctest says the program is
// not a window test (KELVARA_OUTSIDE_DISPLAY_LOCK=1), such a window fails the
// test that shows it, naming the program and the window, instead of a focus
// check somewhere else later.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "utf8.h"

namespace {

std::string ProgramName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* name = wcsrchr(path, L'\\');
    return Utf8(name ? name + 1 : path);
}

bool IsTopLevel(HWND window) {
    return window && GetAncestor(window, GA_PARENT) == GetDesktopWindow();
}

void Fail(HWND window, const char* what) {
    wchar_t caption[256] = {}, className[128] = {};
    InternalGetWindowText(window, caption, 256);
    GetClassNameW(window, className, 128);
    ADD_FAILURE() << ProgramName() << " is not a window test, but it " << what << " the window \""
                  << Utf8(caption) << "\" (" << Utf8(className)
                  << ") on the display the window tests share; mark the program WINDOWS or move this test "
                     "into a window-test program";
}

LRESULT CALLBACK OnActivate(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && IsTopLevel(reinterpret_cast<HWND>(wParam)))
        Fail(reinterpret_cast<HWND>(wParam), "activated");
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK OnShown(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_SHOWWINDOW) && IsTopLevel(call->hwnd))
        Fail(call->hwnd, "showed");
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Wine raises no show or foreground window events, so the guard hooks the
// messages themselves. Hooks without a module are per thread: they watch the
// main thread, on which every test runs, and are called as the window is
// shown or activated, inside the test that does it.
const bool installed = [] {
    char value[4] = {};
    if (!GetEnvironmentVariableA("KELVARA_OUTSIDE_DISPLAY_LOCK", value, sizeof value) || value[0] != '1')
        return false;
    SetWindowsHookExW(WH_CBT, OnActivate, nullptr, GetCurrentThreadId());
    SetWindowsHookExW(WH_CALLWNDPROCRET, OnShown, nullptr, GetCurrentThreadId());
    return true;
}();

}  // namespace
