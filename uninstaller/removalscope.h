#pragma once
// What an all-users removal needs that a current-user one does not: the
// administrator's rights, and a folder no other user may change. Everything
// a current-user install wrote is its user's, so its removal runs with the
// user's own rights.
#include "framework/sysutils.h"

class TInstallLog;

// Whether the log says the product was installed for all users
// (INSTALLFORALLUSERS exactly "True").
bool InstalledForAllUsers(const TInstallLog& log);

// The verb that starts the removal instance: "runas" for all users, "open"
// (no elevation, no prompt) otherwise.
String RemovalVerb(const TInstallLog& log);

// In the removal instance of an all-users install, or of any install when
// this process runs elevated (as its token says; also when that cannot be
// read): when folder, the program's own, or the way to it can be changed by
// other users, an OK box titled title says so, nothing is removed and the
// process ends with -1.
void RefuseAChangeableFolder(const TInstallLog& log, const String& folder, const String& title);
