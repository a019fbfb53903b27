#pragma once
// The uninstaller's settings object: its title and the install log, loaded
// at start-up and kept until the process ends.
#include "framework/sysutils.h"

class TInstallLog;

class TUninstallerSettings {
public:
    // Loads the log at once; EFOpenError when it cannot be opened.
    TUninstallerSettings(const String& title, const String& version, const String& logPath);
    ~TUninstallerSettings();
    TUninstallerSettings(const TUninstallerSettings&) = delete;
    TUninstallerSettings& operator=(const TUninstallerSettings&) = delete;

    String GetTitle() const { return Title; }
    String GetVersion() const { return Version; }
    TInstallLog* GetLog() const { return Log; }
    bool GetElevated() const { return Elevated; }
    int SetElevated(bool elevated);

private:
    String Title;
    String Version;
    TInstallLog* Log;  // owned
    bool Elevated = false;
};

extern TUninstallerSettings* UninstallerSettings;
