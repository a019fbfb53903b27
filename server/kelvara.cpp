// The server program's entry: settings object, main window, event loop.
#include <windows.h>

#include <clocale>

#include "framework/forms.h"
#include "framework/ioutils.h"
#include "framework/startup.h"
#include "server/Unit1.h"
#include "server/appsettings.h"
#include "server/program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    LimitDllSearchToSystemFolder();
    try {
        std::setlocale(LC_ALL, "en_US.UTF-8");
        Application->Initialize();
        String exeName = TPath::GetFileName(ProgramPath());
        String baseName = exeName.substr(0, exeName.size() - TPath::GetExtension(exeName).size());
        AppSettings = new TAppSettings(L"Kelvara", L"1.0", baseName + L".dat", baseName + L".ini", baseName + L".chm");
        TForm1* mainForm = nullptr;
        Application->CreateForm(mainForm);
        Application->Run();
    } catch (...) {
        Application->HandleException();
    }
    return 0;
}
