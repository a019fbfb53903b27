// Plays the uninstaller at its exit: started as <folder>\uninstall.exe
// <report> [folder-to-remove], it hands its own program file, its
// uninstall.dat and the folder to the self-deleting batch, after writing the
// command line that starts the batch to <report>. Exit codes: 0 when the
// batch started, 1 when it could not be started, 2 when its lines were
// refused. With SELFDELETE_HELPER_AS_USER set it runs as a user without
// administrator rights (its batch goes into the user's temporary folder).
// When Wine lost the batch's start before it ran and it was started once
// more, <report>.again says so.
#include <windows.h>

#include <optional>

#include "framework/classes.h"
#include "framework/ioutils.h"
#include "framework/testseam.h"
#include "support/selfdelete.h"
#include "tests/common/wine_start.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 3;
    const String report = argv[1];
    // Like the uninstaller, a program without a console: the batch gets a
    // console of its own.
    FreeConsole();
    testseam::ScopedCreateProcess spy([&report](LPCWSTR application, LPWSTR commandLine,
                                                LPSECURITY_ATTRIBUTES processAttributes,
                                                LPSECURITY_ATTRIBUTES threadAttributes, BOOL inherit, DWORD flags,
                                                LPVOID environment, LPCWSTR directory, LPSTARTUPINFOW startup,
                                                LPPROCESS_INFORMATION process) {
        const String line = commandLine;
        TFile::WriteAllBytes(report, line.data(), line.size() * sizeof(wchar_t));
        bool again = false;
        const BOOL started = StartOnceMoreIfWineLostIt(
            [&] {
                return CreateProcessW(application, commandLine, processAttributes, threadAttributes, inherit, flags,
                                      environment, directory, startup, process);
            },
            again);
        if (again) TFile::WriteAllBytes(report + L".again", "", 0);
        return started;
    });
    std::optional<testseam::ScopedElevation> asUser;
    if (GetEnvironmentVariableW(L"SELFDELETE_HELPER_AS_USER", nullptr, 0) > 0) asUser.emplace(false);
    String folder = GetModuleFolder();
    TStringList files;
    files.Add(folder + L"\\uninstall.exe");
    files.Add(folder + L"\\uninstall.dat");
    TStringList folders;
    if (argc > 2) folders.Add(argv[2]);
    int result = RunSelfDeleteBatch(files, folders);
    return result == -1 ? 1 : 2;
}
