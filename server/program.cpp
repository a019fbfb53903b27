#include "server/program.h"

#include <windows.h>

#include <vector>

#include "framework/ioutils.h"

String ProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return String();
        if (length < buffer.size()) return String(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

String ProgramFolder() { return GetModuleFolder(); }

void EndProcess(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }
