/*
 * Keeps one optional handler in a function-local static; EndProcess calls it first, then
 * ExitProcess when the handler is absent or returns.
 */
#include "installer/endprocess.h"

#include <windows.h>

#include <cstdlib>

namespace {
std::function<void(int)>& Handler() {
    static std::function<void(int)> handler;
    return handler;
}
}  // namespace

void EndProcess(int exitCode) {
    if (Handler()) Handler()(exitCode);
    ExitProcess(static_cast<UINT>(exitCode));
}

void SetEndProcessHandler(std::function<void(int exitCode)> handler) { Handler() = std::move(handler); }
