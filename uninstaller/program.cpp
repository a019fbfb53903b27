#include "uninstaller/program.h"

#include <windows.h>
#include <shellapi.h>


String FirstArgument()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return String();
    String first = count > 1 ? arguments[1] : L"";
    LocalFree(arguments);
    return first;
}

void EndProcess(int exitCode)
{
    ExitProcess(static_cast<UINT>(exitCode));
}
