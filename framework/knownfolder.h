#pragma once
// Where the shell keeps the person's folders (desktop, Start menu and the
// like). Windows may move them away from the profile (a redirected profile,
// a desktop backed up to the cloud), so their places are asked, not built.
#include <windows.h>
#include <shlobj.h>

#include "framework/sysutils.h"

// A known folder's path (SHGetKnownFolderPath) without a trailing separator,
// also of a folder that does not exist yet; "" when the shell knows none.
String KnownFolderPath(const KNOWNFOLDERID& id);
