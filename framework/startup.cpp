#include "framework/startup.h"

#include <delayimp.h>

#include <cstring>
#include <string>

void LimitDllSearchToSystemFolder() {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

namespace {

// The programs bind the DLLs that are not Windows' known DLLs on first call
// (delay-loaded, see CMakeLists.txt). A first call may come from a static
// initialiser, before the entry has limited the search: the DLL is loaded
// from the system folder by flag, and when that fails the load fails, rather
// than falling back to the helper's own search, which starts in the
// program's folder.
FARPROC WINAPI LoadDelayedFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary) return nullptr;
    const std::wstring name(info->szDll, info->szDll + std::strlen(info->szDll));
    HMODULE module = LoadSystemLibrary(name.c_str());
    if (!module) {
        info->dwLastError = GetLastError();
        ULONG_PTR arguments[] = {reinterpret_cast<ULONG_PTR>(info)};
        RaiseException(VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND), 0, 1, arguments);
    }
    return reinterpret_cast<FARPROC>(module);
}

}  // namespace

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadDelayedFromSystemFolder;
}
