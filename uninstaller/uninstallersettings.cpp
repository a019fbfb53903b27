#include "uninstaller/uninstallersettings.h"

#include "support/xorfile.h"
#include "uninstaller/installlog.h"

TUninstallerSettings* UninstallerSettings = nullptr;

TUninstallerSettings::TUninstallerSettings(const String& title, const String& version, const String& logPath)
    : Title(title), Version(version), Log(new TInstallLog(logPath, ScrambleKey))
{
}

TUninstallerSettings::~TUninstallerSettings()
{
    delete Log;
}

int TUninstallerSettings::SetElevated(bool elevated)
{
    Elevated = elevated;
    return 0;
}
