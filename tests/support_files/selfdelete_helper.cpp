// Plays the uninstaller at its exit: started as <folder>\uninstall.exe
// [folder-to-remove], it hands its own program file, its uninstall.dat and
// the folder to the self-deleting batch. Exit codes: 0 when the batch
// started, 1 when it could not be started, 2 when its lines were refused.
#include <windows.h>

#include "framework/classes.h"
#include "framework/ioutils.h"
#include "support/selfdelete.h"

int wmain(int argc, wchar_t** argv)
{
    String folder = GetModuleFolder();
    TStringList files;
    files.Add(folder + L"\\uninstall.exe");
    files.Add(folder + L"\\uninstall.dat");
    TStringList folders;
    if (argc > 1) folders.Add(argv[1]);
    int result = RunSelfDeleteBatch(files, folders);
    return result == -1 ? 1 : 2;
}
