/*
 * Builds the installer's defaults and its item list. Shell folders are taken from the shell, with
 * an environment fallback. The file and key names derived from ProductName are set after it. The
 * constructor seeds the list with the icon, the program, the ini, the help file and the
 * uninstaller; AddShortcutItem appends shortcuts later.
 */
#include "installer/installsettings.h"

#include "framework/environment.h"
#include "framework/knownfolder.h"
#include "installer/installitems.h"

// The shared settings object; it stays null until something assigns it.
TInstallSettings* InstallSettings = nullptr;

namespace {

// Where the shell shows the folder (Windows may have moved it away from the
// profile); the environment's form only when the shell cannot say.
String ShellFolder(const KNOWNFOLDERID& id, const wchar_t* variable, const wchar_t* tail) {
    const String folder = KnownFolderPath(id);
    // When the shell gives nothing for FOLDERID_Desktop, the result is USERPROFILE's value
    // followed by "\Desktop".
    return folder.empty() ? GetEnvironmentValue(variable) + tail : folder;
}

}  // namespace

TInstallSettings::TInstallSettings() {
    AllUsers = false;
    ProductName = L"Kelvara";
    Version = L"1.0";
    ExeFileName = L"kelvara.exe";
    HelpFileName = L"kelvara.chm";
    IniFileName = L"kelvara.ini";
    UninstallerFileName = L"uninstall.exe";
    DatFileName = L"kelvara.dat";
    InstallLogFileName = L"uninstall.dat";
    // Derived from ProductName, so ProductName must already be set when these lines run.
    ShortcutFileName = ProductName + L".lnk";
    UninstallShortcutFileName = L"Uninstall " + ProductName + L".lnk";
    StepDelayMs = 140;
    RegistryKey = L"Software\\" + ProductName;
    RequiredSpaceMB = 35.3f;
    // The default folder follows this process's ProgramFiles variable.
    InstallDirectory = GetEnvironmentValue(L"ProgramFiles") + L"\\" + ProductName;
    CommonProgramsDir =
        ShellFolder(FOLDERID_CommonPrograms, L"ALLUSERSPROFILE", L"\\Microsoft\\Windows\\Start Menu\\Programs");
    UserProgramsDir = ShellFolder(FOLDERID_Programs, L"APPDATA", L"\\Microsoft\\Windows\\Start Menu\\Programs");
    CommonDesktopDir = ShellFolder(FOLDERID_PublicDesktop, L"PUBLIC", L"\\Desktop");
    UserDesktopDir = ShellFolder(FOLDERID_Desktop, L"USERPROFILE", L"\\Desktop");
    CreateDesktopShortcut = true;
    CreateStartMenuShortcut = true;
    AgreementAccepted = false;
    LaunchPath = L"";
    // The records stay with their entries until the process ends.
    Items = new TKeyedList;
    Items->Add(L"RESOURCEICON", 1, new TIconItem(L"Icon_1", L"setupicon.ico"));
    // The program's file name comes from ExeFileName, which SaveResourceFile compares against to
    // decide when the all-users key is made.
    Items->Add(L"RESOURCE", 1, new TResourceItem(L"Resource_1", ExeFileName));
    Items->Add(L"RESOURCEINI", 1, new TResourceItem(L"Resource_2", IniFileName));
    Items->Add(L"RESOURCE", 1, new TResourceItem(L"Resource_3", HelpFileName));
    Items->Add(L"RESOURCE", 0, new TResourceItem(L"Resource_4", UninstallerFileName));
    LanguageIndex = -1;
}

int TInstallSettings::AddShortcutItem(const String& linkPath, const String& target, const String& description,
                                      const String& iconFile, std::int32_t iconIndex,
                                      const String& workingDirectory) {
    // Returns whatever the list's Add returns for the new shortcut entry.
    return Items->Add(L"LNKFILE", 1,
                      new TShortcutItem(linkPath, target, description, iconFile, iconIndex, workingDirectory));
}

int TInstallSettings::SetLaunchInfo(const String& launchPath) {
    // Only stores the path; the result is always 0.
    LaunchPath = launchPath;
    return 0;
}
