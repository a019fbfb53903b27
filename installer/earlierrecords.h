#pragma once
// A run that fails keeps what an earlier install into the same folder
// recorded: its log is replaced by the failed run's, and a record missing
// there would leave that file, shortcut or value behind at uninstall.
#include "framework/classes.h"
#include "framework/sysutils.h"

// Appends to log, in their order, the record lines (RESOURCE, RESOURCEINI,
// TEXTFILE, LNKFILE, REGKEYVALUE) of the install log at logPath that log
// does not hold yet (letter case ignored). A missing or unreadable log adds
// nothing.
void AddEarlierRecords(const String& logPath, TStrings& log);
