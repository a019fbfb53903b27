// The uninstaller's entry: loads the install log beside the program, then
// opens the confirmation window, or the removal window when started with
// "//admprivileges".
#include <windows.h>

#include "framework/forms.h"
#include "framework/ioutils.h"
#include "framework/startup.h"
#include "uninstaller/Unit1.h"
#include "uninstaller/Unit2.h"
#include "uninstaller/program.h"
#include "uninstaller/uninstallersettings.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    LimitDllSearchToSystemFolder();
    try {
        const String logPath = GetModuleFolder() + L"\\uninstall.dat";
        UninstallerSettings = new TUninstallerSettings(L"tarnwick uninstall", L"v1.0", logPath);
        Application->Initialize();
        if (ParamStr(1) == L"//admprivileges") {
            UninstallerSettings->SetElevated(true);
            TForm2* removal = nullptr;
            Application->CreateForm(removal);
        } else {
            UninstallerSettings->SetElevated(false);
            TForm1* confirmation = nullptr;
            Application->CreateForm(confirmation);
        }
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception(L""));
    }
    return 0;
}
