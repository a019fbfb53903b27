/*
 * Splits the process's command line by the shell's rules and copies one argument out before
 * LocalFree releases the split array.
 */
#include "installer/commandline.h"

#include <windows.h>

#include <shellapi.h>

String ParamStr(int index) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return {};
    String result = index >= 0 && index < count ? String(args[index]) : String();
    LocalFree(args);
    return result;
}
