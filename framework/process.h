#pragma once
// The running program's command line and its end.
#include <functional>

#include "framework/sysutils.h"

// Argument index (0 the program itself, as its full path); empty when there is none.
String ParamStr(int index);

// A file beside the running program: its folder, one "\" and the name, also
// when the program lies in a drive root ("C:\uninstall.dat").
String FileBesideProgram(const String& name);

// Ends the process at once. A test may put a handler in its place (which
// must not return normally, e.g. it throws); otherwise ExitProcess.
[[noreturn]] void EndProcess(int exitCode);
void SetEndProcessHandler(std::function<void(int exitCode)> handler);

// Whether this process runs with administrator rights granted by an
// elevation (its token's TokenElevation); also when the token cannot be
// read. A test may decide it instead.
bool ProcessIsElevated();
