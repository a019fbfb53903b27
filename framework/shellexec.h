#pragma once
// Process starts that tests can replace (see testseam.h): program code calls
// these instead of ShellExecuteW and CreateProcessW.
#include <windows.h>

HINSTANCE RunShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCommand);

BOOL RunCreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                       LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                       LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                       LPPROCESS_INFORMATION processInformation);

// Starts file through the desktop's shell (Explorer), so it runs as the
// signed-in user without this process's elevation. The shell starts it on
// its own: S_OK says only that the shell took the request; a failure
// HRESULT when there is no desktop shell to ask.
HRESULT RunDesktopShellExecuteW(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, LPCWSTR verb, INT showCommand);
