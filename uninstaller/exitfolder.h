#pragma once
// Which installation folder the exit batch may remove, and the files it
// deletes there first.
#include "framework/classes.h"
#include "framework/sysutils.h"

class TInstallLog;

// The log's INSTALLDIRECTORY when the batch may remove it, else "": it must
// be absolute, be programFolder (where the running uninstaller lies), be no
// drive root or system folder, and hold nothing but what the product put
// there (files the log records in it, its own fixed files and the host
// certificate). Then every file it holds is appended to files by its full
// path, unless files names it already: the batch deletes them by name and
// removes the folder only once it is empty.
String FolderToRemoveAtExit(const TInstallLog& log, const String& programFolder, TStrings& files);
