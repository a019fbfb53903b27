#pragma once
// Symbolic links for the tests, made the way the platform allows. Under Wine
// CreateSymbolicLinkW reports success without making anything, and Wine
// shows a Unix symbolic link as what it leads to (a broken one not at all):
// there the links are made and removed by the Unix shell.
#include <windows.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "framework/testseam.h"

inline bool RunningUnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The Unix path of a Windows path under Wine; empty elsewhere.
inline std::string UnixPath(const std::wstring& path) {
    using WineUnixName = char*(CDECL*)(const wchar_t*);
    auto toUnix = reinterpret_cast<WineUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return {};
    char* name = toUnix(path.c_str());
    if (!name) return {};
    std::string result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command line from inside Wine. Wine cannot wait for a Unix
// process, so the command leaves a marker file behind when it succeeds.
inline bool RunUnixShell(const std::string& command) {
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    std::wstring marker = std::wstring(temp) + L"kelvara-shell-done-" + std::to_wstring(GetCurrentProcessId()) +
                          L"-" + std::to_wstring(counter++);
    std::string unixMarker = UnixPath(marker);
    if (unixMarker.empty()) return false;
    std::string script = command + " && : > '" + unixMarker + "'";
    std::wstring line = L"/bin/sh -c \"";
    for (char c : script) line.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    line += L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return false;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 500; ++i) {
        if (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) {
            DeleteFileW(marker.c_str());
            return true;
        }
        Sleep(20);
    }
    return false;
}

// A symbolic link at `link` to `target` (a directory when `directory`); the
// target need not exist. False when this platform or account cannot make one.
inline bool MakeSymlink(const std::wstring& link, const std::wstring& target, bool directory) {
    if (RunningUnderWine()) {
        std::string unixLink = UnixPath(link);
        std::string unixTarget = UnixPath(target);
        if (unixLink.empty() || unixTarget.empty()) return false;
        return RunUnixShell("ln -s " + Quote(unixTarget) + " " + Quote(unixLink));
    }
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    return CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) &&
           (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Links made for one test, removed (never followed) when it ends.
class TestLinks {
public:
    TestLinks() = default;
    TestLinks(const TestLinks&) = delete;
    TestLinks& operator=(const TestLinks&) = delete;
    ~TestLinks() {
        if (RunningUnderWine()) {
            std::string command = "rm -f";
            for (const std::wstring& link : links_) command.append(" ").append(Quote(UnixPath(link)));
            if (!links_.empty()) RunUnixShell(command);
            return;
        }
        for (const std::wstring& link : links_)
            if (!DeleteFileW(link.c_str())) RemoveDirectoryW(link.c_str());
    }
    bool Make(const std::wstring& link, const std::wstring& target, bool directory) {
        if (!MakeSymlink(link, target, directory)) return false;
        links_.push_back(link);
        return true;
    }

private:
    std::vector<std::wstring> links_;
};

// While it lives, the paths given look as Windows shows a symbolic link or
// junction: by its own attributes (a link to a folder or to a file), not its
// target's. With nothing at such a path it is a broken link. Wine makes no
// such links, so this is how its cases are shown there.
class WindowsLinkView {
public:
    WindowsLinkView(std::set<std::wstring> fileLinks, std::set<std::wstring> folderLinks)
        : query_([files = std::move(fileLinks), folders = std::move(folderLinks)](LPCWSTR path) -> DWORD {
              if (files.count(path)) return FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE;
              if (folders.count(path)) return FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
              return GetFileAttributesW(path);
          }) {}

private:
    testseam::ScopedFileAttributesQuery query_;
};
