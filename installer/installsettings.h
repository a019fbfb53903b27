#pragma once
// The installer's one settings object: product constants, folder defaults
// (the shortcut folders from the shell, the environment's form where it
// cannot say), the wizard's choices and the install items.
#include <cstdint>

#include "framework/sysutils.h"
#include "installer/keyedlist.h"

class TInstallSettings {
public:
    TInstallSettings();
    TInstallSettings(const TInstallSettings&) = delete;
    TInstallSettings& operator=(const TInstallSettings&) = delete;

    bool GetAllUsers() const { return AllUsers; }
    int SetAllUsers(bool value) { AllUsers = value; return 0; }
    String GetProductName() const { return ProductName; }
    String GetVersion() const { return Version; }
    String GetExeFileName() const { return ExeFileName; }
    String GetHelpFileName() const { return HelpFileName; }
    String GetIniFileName() const { return IniFileName; }
    String GetUninstallerFileName() const { return UninstallerFileName; }
    String GetDatFileName() const { return DatFileName; }
    String GetInstallLogFileName() const { return InstallLogFileName; }
    String GetShortcutFileName() const { return ShortcutFileName; }
    String GetUninstallShortcutFileName() const { return UninstallShortcutFileName; }
    String GetRegistryKey() const { return RegistryKey; }
    std::int32_t GetLanguageIndex() const { return LanguageIndex; }
    int SetLanguageIndex(std::int32_t value) { LanguageIndex = value; return 0; }
    String GetInstallDirectory() const { return InstallDirectory; }
    int SetInstallDirectory(const String& value) { InstallDirectory = value; return 0; }
    String GetCommonProgramsDir() const { return CommonProgramsDir; }
    String GetUserProgramsDir() const { return UserProgramsDir; }
    String GetCommonDesktopDir() const { return CommonDesktopDir; }
    String GetUserDesktopDir() const { return UserDesktopDir; }
    std::int32_t GetStepDelayMs() const { return StepDelayMs; }
    float GetRequiredSpaceMB() const { return RequiredSpaceMB; }
    bool GetCreateDesktopShortcut() const { return CreateDesktopShortcut; }
    int SetCreateDesktopShortcut(bool value) { CreateDesktopShortcut = value; return 0; }
    bool GetCreateStartMenuShortcut() const { return CreateStartMenuShortcut; }
    int SetCreateStartMenuShortcut(bool value) { CreateStartMenuShortcut = value; return 0; }
    bool GetAgreementAccepted() const { return AgreementAccepted; }
    int SetAgreementAccepted(bool value) { AgreementAccepted = value; return 0; }
    String GetLaunchPath() const { return LaunchPath; }
    TKeyedList* GetItems() const { return Items; }

    // Queues a LNKFILE item; returns TKeyedList::Add's result.
    int AddShortcutItem(const String& linkPath, const String& target, const String& description,
                        const String& iconFile, std::int32_t iconIndex, const String& workingDirectory);
    // The installed program, once the install run has succeeded.
    int SetLaunchInfo(const String& launchPath);

private:
    bool AllUsers;
    String ProductName;
    String Version;
    String ExeFileName;
    String HelpFileName;
    String IniFileName;
    String UninstallerFileName;
    String DatFileName;
    String InstallLogFileName;
    String ShortcutFileName;
    String RegistryKey;
    String UninstallShortcutFileName;
    std::int32_t LanguageIndex;
    String InstallDirectory;
    String CommonProgramsDir;
    String UserProgramsDir;
    String CommonDesktopDir;
    String UserDesktopDir;
    std::int32_t StepDelayMs;
    float RequiredSpaceMB;
    bool CreateDesktopShortcut;
    bool CreateStartMenuShortcut;
    bool AgreementAccepted;
    String LaunchPath;
    // Lives as long as the process, like the object itself.
    TKeyedList* Items;
};

extern TInstallSettings* InstallSettings;
