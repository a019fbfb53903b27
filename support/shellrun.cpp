/*
 * Thin wrappers that turn shell-execute, message-dialog and folder-picker results into small
 * integer status codes; the folder picker's code differs between the uninstaller build and the
 * rest.
 */
#include "support/shellrun.h"

#include <windows.h>

#include "framework/dialogs.h"
#include "framework/forms.h"
#include "framework/shellexec.h"

int ShellRun(TWindowHandle* window, const String& verb, const String& file, const String* parameters, const String* directory,
             int showCommand) {
    HWND hwnd = window ? WindowHandleToPlatform(window)->Wnd : nullptr;
    const HINSTANCE result = RunShellExecuteW(hwnd, verb.c_str(), file.c_str(), parameters ? parameters->c_str() : nullptr,
                                              directory ? directory->c_str() : nullptr, showCommand);
    // The shell returns an HINSTANCE that only carries a status, so it is read as a pointer-sized
    // integer where values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32 ? 0 : -1;
}

int ShowMessageText(const String& text) {
    TDialogServiceSync::ShowMessage(text);
    return 0;
}

int SelectDirectoryDlg(const String& caption, const String& root, String& result) {
    const bool chosen = SelectDirectory(caption, root, result);
#ifdef KELVARA_UNINSTALLER
    return chosen ? 1 : 0;
#else
    return chosen ? 0 : -1;
#endif
}

int MinInt(int a, int b) { return a < b ? a : b; }
