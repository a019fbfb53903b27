// Page 7 alone, as the main window, with the installer's real carried files:
// the end-to-end tests run an install with it without the wizard pages.
// Choices come from the variable INSTALLRUN_OPTIONS, blank-separated:
// allusers, nodesktop, nostartmenu. INSTALLRUN_FOLDER, when set, is the
// installation folder (Wine sets ProgramFiles itself in a new process).
#include <windows.h>

#include "framework/forms.h"
#include "installer/Unit6.h"
#include "framework/environment.h"
#include "installer/installsettings.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        InstallSettings = new TInstallSettings();
        Application->Initialize();
        const String options = L" " + GetEnvironmentValue(L"INSTALLRUN_OPTIONS") + L" ";
        auto has = [&options](const wchar_t* word) { return options.find(L" " + String(word) + L" ") != String::npos; };
        if (has(L"allusers")) InstallSettings->SetAllUsers(true);
        if (has(L"nodesktop")) InstallSettings->SetCreateDesktopShortcut(false);
        if (has(L"nostartmenu")) InstallSettings->SetCreateStartMenuShortcut(false);
        const String folder = GetEnvironmentValue(L"INSTALLRUN_FOLDER");
        if (!folder.empty()) InstallSettings->SetInstallDirectory(folder);
        TForm7* page = nullptr;
        Application->CreateForm(page);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
