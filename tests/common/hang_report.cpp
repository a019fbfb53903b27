// Linked into every test program: a program that has neither started nor
// ended a test for four minutes (a test that hangs, or a hang before the
// first test or after the last) is reported (its windows and every thread's
// stack, as module+offset for addr2line) and ends, so that a hang leaves
// evidence instead of a bare timeout. The launcher passes output on only
// when the program ends.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "utf8.h"

namespace {

// KELVARA_HANG_LIMIT_S overrides the limit (to see a report on purpose).
ULONGLONG LimitMs() {
    char value[16] = {};
    if (GetEnvironmentVariableA("KELVARA_HANG_LIMIT_S", value, sizeof value) && std::atoi(value) > 0)
        return std::atoi(value) * 1000ULL;
    return 240 * 1000ULL;
}

const ULONGLONG kLimitMs = LimitMs();

std::atomic<ULONGLONG> lastEvent{GetTickCount64()};

std::string WhereIs(DWORD64 address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(address), &module))
        return "?";
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    const wchar_t* name = wcsrchr(path, L'\\');
    char offset[64];
    std::snprintf(offset, sizeof offset, "+0x%llx",
                  static_cast<unsigned long long>(address - reinterpret_cast<DWORD64>(module)));
    return Utf8(name ? name + 1 : path) + offset;
}

void PrintStack(HANDLE thread) {
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    if (!GetThreadContext(thread, &context)) return;
    for (int frame = 0; frame < 48 && context.Rip; ++frame) {
        std::fprintf(stderr, "    %s\n", WhereIs(context.Rip).c_str());
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (!function) {  // a leaf: the return address is on top of the stack
            MEMORY_BASIC_INFORMATION info{};
            if (!VirtualQuery(reinterpret_cast<void*>(context.Rsp), &info, sizeof info) || info.State != MEM_COMMIT)
                return;
            context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
            context.Rsp += 8;
            continue;
        }
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                         nullptr);
    }
}

void PrintWindow(HWND window, int depth) {
    wchar_t className[128] = {}, text[256] = {};
    GetClassNameW(window, className, 128);
    InternalGetWindowText(window, text, 256);  // sends nothing: the window's thread may be the one that hangs
    RECT r{};
    GetWindowRect(window, &r);
    std::fprintf(stderr, "  %*s%p %s \"%s\" %s%s at %ld,%ld %ldx%ld\n", depth * 2, "",
                 static_cast<void*>(window), Utf8(className).c_str(), Utf8(text).c_str(),
                 IsWindowVisible(window) ? "visible" : "hidden", IsWindowEnabled(window) ? "" : " disabled", r.left,
                 r.top, r.right - r.left, r.bottom - r.top);
    if (depth >= 3) return;
    // Direct children only: EnumChildWindows would walk every descendant.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        PrintWindow(child, depth + 1);
}

BOOL CALLBACK PrintOwnWindow(HWND window, LPARAM) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) PrintWindow(window, 0);
    return TRUE;
}

void Report() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\n*** no test started or ended for %llu s; running: %s.%s; pid %lu\n", kLimitMs / 1000,
                 test ? test->test_suite_name() : "-", test ? test->name() : "-", GetCurrentProcessId());
    std::fprintf(stderr, "foreground %p; windows:\n",
                 static_cast<void*>(GetForegroundWindow()));
    EnumWindows(PrintOwnWindow, 0);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE,
                                   entry.th32ThreadID);
        if (!thread) continue;
        std::fprintf(stderr, "thread %lu:\n", entry.th32ThreadID);
        if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
            PrintStack(thread);
            ResumeThread(thread);
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    std::fflush(stderr);
}

DWORD WINAPI Watch(void*) {
    for (;;) {
        Sleep(1000);
        if (GetTickCount64() - lastEvent.load() > kLimitMs) {
            Report();
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

class HangListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { lastEvent = GetTickCount64(); }
    void OnTestEnd(const testing::TestInfo&) override { lastEvent = GetTickCount64(); }
};

// The launcher names a file to create as soon as the program's own code
// runs: a program Wine never started is then told apart from one that failed.
void MarkRunning() {
    wchar_t mark[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"KELVARA_RAN_MARK", mark, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    HANDLE file = CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

const bool installed = [] {
    MarkRunning();
    testing::UnitTest::GetInstance()->listeners().Append(new HangListener);
    if (HANDLE thread = CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr)) CloseHandle(thread);
    return true;
}();

}  // namespace
