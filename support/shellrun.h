#pragma once
// Shell execution and small dialog helpers.
#include "framework/sysutils.h"

class TWindowHandle;

// Starts file through the shell with verb (e.g. "open", "runas") on behalf
// of the form whose handle is window. parameters and directory may be
// nullptr (not passed). 0 when the shell reports success, -1 when its
// result is 32 or less (missing file, refused access, declined elevation).
int ShellRun(TWindowHandle* window, const String& verb, const String& file, const String* parameters,
             const String* directory, int showCommand);

// Shows text in the framework's message dialog; returns 0 after it closed.
int ShowMessageText(const String& text);

// Lets the user pick a folder: 0 with the folder in result, -1 otherwise
// (cancel empties result). In the uninstaller the picker's own flag is
// returned instead (nonzero when a folder was chosen).
int SelectDirectoryDlg(const String& caption, const String& root, String& result);

int MinInt(int a, int b);  // the smaller; the second when equal
