// The uninstaller's entry.
#include <windows.h>

#include "uninstaller/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunUninstaller(); }
