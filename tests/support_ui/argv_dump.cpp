// Test helper: writes its working folder and its arguments, one a line, to
// the file that KELVARA_ARGV_DUMP names (UTF-16).
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    wchar_t target[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"KELVARA_ARGV_DUMP", target, MAX_PATH)) return 2;
    wchar_t cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    const wchar_t* temp = L".part";
    wchar_t partial[MAX_PATH + 8] = {};
    swprintf(partial, MAX_PATH + 8, L"%ls%ls", target, temp);
    FILE* f = _wfopen(partial, L"wb");
    if (!f) return 3;
    fwprintf(f, L"%ls\n", cwd);
    for (int i = 1; i < argc; ++i) fwprintf(f, L"%ls\n", argv[i]);
    fclose(f);
    return MoveFileW(partial, target) ? 0 : 4;  // appears whole
}
