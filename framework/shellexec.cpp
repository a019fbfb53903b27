#include "framework/shellexec.h"

#include <shellapi.h>

#include "framework/desktopshell.h"
#include "framework/testseam.h"

HINSTANCE RunShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCommand) {
    if (const auto& fn = testseam::ShellExecuteOverride()) return fn(hwnd, verb, file, parameters, directory, showCommand);
    return ShellExecuteW(hwnd, verb, file, parameters, directory, showCommand);
}

BOOL RunCreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                       LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                       LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation) {
    if (const auto& fn = testseam::CreateProcessOverride())
        return fn(applicationName, commandLine, processAttributes, threadAttributes, inheritHandles, creationFlags, environment,
                  currentDirectory, startupInfo, processInformation);
    return CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes, inheritHandles, creationFlags,
                          environment, currentDirectory, startupInfo, processInformation);
}

HRESULT RunDesktopShellExecuteW(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, LPCWSTR verb, INT showCommand) {
    if (const auto& fn = testseam::DesktopShellExecuteOverride()) return fn(file, parameters, directory, verb, showCommand);
    return DesktopShellExecuteW(file, parameters, directory, verb, showCommand);
}
