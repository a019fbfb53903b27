#include "uninstaller/startup.h"

#include "framework/forms.h"
#include "framework/ioutils.h"
#include "uninstaller/Unit1.h"
#include "uninstaller/Unit2.h"
#include "uninstaller/installlog.h"
#include "uninstaller/program.h"
#include "uninstaller/removalscope.h"
#include "uninstaller/uninstallersettings.h"

int RunUninstaller()
{
    try {
        UninstallerSettings =
            new TUninstallerSettings(L"tarnwick uninstall", L"v1.0", FileBesideProgram(L"uninstall.dat"));
        Application->Initialize();
        if (ParamStr(1) == L"//admprivileges") {
            UninstallerSettings->SetElevated(true);
            TInstallLog* log = UninstallerSettings->GetLog();
            RefuseAChangeableFolder(*log, GetModuleFolder(), log->ValueOf(L"SOFTWARENAME") + L" uninstaller");
            TForm2* removal = nullptr;
            Application->CreateForm(removal);
        } else {
            UninstallerSettings->SetElevated(false);
            TForm1* confirmation = nullptr;
            Application->CreateForm(confirmation);
        }
        Application->Run();
    } catch (...) {
        Application->HandleException();
    }
    return 0;
}
