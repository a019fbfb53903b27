#include "framework/process.h"

#include <windows.h>

#include <shellapi.h>

#include "framework/ioutils.h"
#include "framework/owners.h"
#include "framework/testseam.h"

namespace {

std::function<void(int)>& Handler() {
    static std::function<void(int)> handler;
    return handler;
}

// This process token's TokenElevation; FALSE when it cannot be read.
BOOL ReadTokenElevation(TOKEN_ELEVATION& elevation) {
    if (const auto& fn = testseam::TokenElevationOverride()) return fn(elevation);
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return FALSE;
    UniqueHandle token(opened);
    DWORD size = 0;
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size);
}

}  // namespace

String ParamStr(int index) {
    if (index == 0) return GetModulePath();  // the command line may name it bare
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return {};
    String result = index > 0 && index < count ? String(args[index]) : String();
    LocalFree(args);
    return result;
}

String FileBesideProgram(const String& name) { return TPath::Combine(GetModuleFolder(), name); }

void EndProcess(int exitCode) {
    if (Handler()) Handler()(exitCode);
    ExitProcess(static_cast<UINT>(exitCode));
}

void SetEndProcessHandler(std::function<void(int exitCode)> handler) { Handler() = std::move(handler); }

bool ProcessIsElevated() {
    if (const int forced = testseam::ElevatedOverride(); forced >= 0) return forced != 0;
    // An unread token counts as elevated: callers then take the way that
    // hands no administrator rights on.
    TOKEN_ELEVATION elevation{};
    return !ReadTokenElevation(elevation) || elevation.TokenIsElevated != 0;
}
