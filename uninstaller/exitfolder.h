#pragma once
// Which installation folder the exit batch may remove with everything in it.
#include "framework/sysutils.h"

class TInstallLog;

// The log's INSTALLDIRECTORY when the batch may remove it, else "": it must
// be absolute, be programFolder (where the running uninstaller lies), be no
// drive root or system folder, and hold nothing but what the product put
// there (files the log records in it, its own fixed files, the host
// certificate and the batch).
String FolderToRemoveAtExit(const TInstallLog& log, const String& programFolder);
