// The installer's entry: settings object, first wizard page, event loop.
#include <windows.h>

#include "framework/forms.h"
#include "framework/startup.h"
#include "installer/Unit1.h"
#include "framework/process.h"
#include "installer/installsettings.h"
#include "support/textcompare.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    LimitDllSearchToSystemFolder();
    try {
        InstallSettings = new TInstallSettings();
        Application->Initialize();
        // The elevated copy that page 1 starts skips the install-mode page.
        if (SameLocaleText(ParamStr(1), L"//allusers")) {
            InstallSettings->SetAllUsers(true);
            Application->CreateForm(Form2);
        } else {
            InstallSettings->SetAllUsers(false);
            Application->CreateForm(Form1);
        }
        Application->Run();
    } catch (...) {
        Application->HandleException();
    }
    return 0;
}
