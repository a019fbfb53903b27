#pragma once
// The running uninstaller: where it is, how it was started, how it ends.
#include "framework/sysutils.h"

// The first command-line argument after the program; "" when there is none.
String FirstArgument();
// Ends the process at once with the exit code.
[[noreturn]] void EndProcess(int exitCode);
