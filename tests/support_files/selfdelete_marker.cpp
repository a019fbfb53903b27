// Stands in for a program a user placed beside the uninstaller (cmd.exe,
// ping.exe): when it runs, it leaves <its own path>.ran behind.
#include <windows.h>

int wmain()
{
    wchar_t path[MAX_PATH * 2] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2 - 8);
    lstrcpyW(path + n, L".ran");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return 0;
}
