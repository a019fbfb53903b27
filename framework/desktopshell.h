#pragma once
// The real start through the desktop's shell; program code calls
// RunDesktopShellExecuteW (shellexec.h), which tests can replace.
#include <windows.h>

HRESULT DesktopShellExecuteW(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, LPCWSTR verb, INT showCommand);
