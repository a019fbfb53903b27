// The commands that lead out of the server: help file, about box, home page.
#include <windows.h>

#include "framework/ioutils.h"
#include "server/appsettings.h"
#include "server/program.h"
#include "support/aboutbox.h"
#include "support/developerinfo.h"
#include "support/msgbox.h"
#include "support/shellrun.h"

int TAppSettings::OpenHelpFile(TWindowHandle* window) {
    String path = FileBesideProgram(HelpFileName);
    if (!FileExists(path)) {
        auto* box = new TMsgBox();
        box->ShowFileNotExists(ProductName, path);
        box->Release();
        delete box;
        return 0;
    }
    if (ShellRun(window, L"open", path, nullptr, nullptr, SW_SHOWNORMAL) == -1) {
        auto* box = new TMsgBox();
        box->ShowShellExecuteError(ProductName, L"open", L"Error to execute open help file: " + path);
        box->Release();
        delete box;
    }
    return 0;
}

int TAppSettings::OpenProductHomePage(TComponent* owner) {
    auto* info = new TDeveloperInfo(owner);
    info->OpenWebPage();
    info->Release();
    delete info;
    return 0;
}

int TAppSettings::ShowAbout(TComponent* owner, TCustomImageList* imageList, int imageIndex) {
    auto* about = new TAboutBox(owner, ProductName, Version, imageList, imageIndex);
    about->ShowModal();
    about->Release();
    delete about;
    return 0;
}
