#pragma once
// The server program's settings: product constants, the names of its
// companion files, the per-user ini file and the install scope.
#include <windows.h>

#include <memory>

#include "framework/inifiles.h"
#include "framework/sysutils.h"

class TComponent;
class TCustomImageList;
class TWindowHandle;

class TAppSettings {
public:
    TAppSettings(const String& productName, const String& version, const String& datFileName,
                 const String& iniFileName, const String& helpFileName);

    int Save();

    String GetProductName() const { return ProductName; }
    String GetVersion() const { return Version; }
    String GetHelpFileName() const { return HelpFileName; }
    String GetDatFileName() const { return DatFileName; }
    String GetHomeDirectory() const { return HomeDirectory; }
    bool GetAutoStart() const { return AutoStart; }
    bool GetAllowCreateDirectory() const { return AllowCreateDirectory; }
    bool GetAllowDelete() const { return AllowDelete; }
    bool GetAllowRename() const { return AllowRename; }
    bool GetAllowDownload() const { return AllowDownload; }
    bool GetAllowUpload() const { return AllowUpload; }
    HKEY GetRegistryRoot() const { return RegistryRoot; }
    String GetRegistryKey() const { return RegistryKey; }

    // In memory only: nothing reaches the file before Save.
    int SetAutoStart(bool value);
    int SetHomeDirectory(const String& value);
    int SetAllowCreateDirectory(bool value);
    int SetAllowDelete(bool value);
    int SetAllowRename(bool value);
    int SetAllowDownload(bool value);
    int SetAllowUpload(bool value);
    int SetRegistryRoot(HKEY value);
    int SetRegistryKey(const String& value);

    // 0 loaded; -1 no valid REGKEYHOME line; -2 no such file.
    int LoadInstallInfo(const String& path);

    int OpenHelpFile(TWindowHandle* window);
    int OpenProductHomePage(TComponent* owner);
    int ShowAbout(TComponent* owner, TCustomImageList* imageList, int imageIndex);

private:
    String ProductName;
    String Version;
    String HelpFileName;
    String DatFileName;
    std::unique_ptr<TIniFile> IniFile;
    bool AutoStart = false;
    String HomeDirectory;
    bool AllowCreateDirectory = false;
    bool AllowDelete = false;
    bool AllowRename = false;
    bool AllowDownload = false;
    bool AllowUpload = false;
    HKEY RegistryRoot = HKEY_LOCAL_MACHINE;
    String RegistryKey;
};

extern TAppSettings* AppSettings;
