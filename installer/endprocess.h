#pragma once
// How the installer's windows end the process with an exit code.
#include <functional>

// Ends the process at once. A test may put a handler in its place (which
// must not return normally, e.g. it throws); otherwise ExitProcess.
[[noreturn]] void EndProcess(int exitCode);
void SetEndProcessHandler(std::function<void(int exitCode)> handler);
