#include "installer/commandline.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

namespace {

// The program's own full path: the command line may name it bare, relative
// to a folder that is no longer the working folder.
String ModulePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return String(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

String ParamStr(int index) {
    if (index == 0) return ModulePath();
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return {};
    String result = index > 0 && index < count ? String(args[index]) : String();
    LocalFree(args);
    return result;
}
