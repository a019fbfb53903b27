// The uninstaller's entry.
#include <windows.h>

#include "framework/startup.h"
#include "uninstaller/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    LimitDllSearchToSystemFolder();
    return RunUninstaller();
}
