#pragma once
// What the uninstaller may remove. It runs elevated, and a current-user
// install log lies in a folder the user can write, so a record may only
// name what an installer could have written there.
#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "framework/knownfolder.h"
#include "framework/sysutils.h"

// True when both name the same existing folder (by the file system's
// identity, so letter case, short names and links do not matter).
bool SameFolder(const String& a, const String& b);

// The record's file as a full path when it lies directly in folder; a
// relative value is taken against base. False for anything else (another
// folder, a stream name, a path Windows cannot hold, a device form, a share
// unless folder itself is on one).
bool FileInFolder(const String& value, const String& base, const String& folder, String& full);

// Whether text is one of candidates, letter case ignored.
bool AnyIgnoringCase(const String& text, const std::vector<String>& candidates);

// The record's file as a full path when its name is one of names and it
// lies directly in one of folders (both compared as text, letter case
// ignored); a relative value is taken against base. A share path only into
// a folder on a share. False for anything else.
bool FileInPlace(const String& value, const std::vector<String>& names, const std::vector<String>& folders,
                 const String& base, String& full);

// True for a device form ("\\?\", "\\.\", "\??\", with either separator)
// or a UNC path: such a value can name any file or another host. File
// records are refused on this before any file system call.
bool IsDeviceOrUncPath(const String& value);
// True for a path on a share ("\\server\share\..."), not a device form.
bool IsSharePath(const String& value);

// Where the installer puts its shortcuts: the desktop and the Start menu's
// programs folder, of the current user and of all users, as the shell names
// them (on a share too) and as the environment does.
std::vector<String> ShortcutFolders();
// The shortcuts' file names: "Kelvara.lnk" and "Uninstall Kelvara.lnk".
std::vector<String> ShortcutNames();
// Where the installer puts the default ini: %LOCALAPPDATA%\Kelvara; none
// when LOCALAPPDATA is not set.
std::vector<String> IniFolders();

// HKEY_CURRENT_USER for exactly "meonly", HKEY_LOCAL_MACHINE for any other
// scope text.
HKEY ScopeRoot(const String& scope);

// The product's registry key: its scope and key path as REGKEYHOME holds
// them, the path "Software\Kelvara" in any letter case.
bool IsProductKeyHome(const String& regKeyHome);
// True when scope;path names the product key of regKeyHome or a key below it.
bool IsProductKeyOrBelow(const String& scope, const String& path, const String& regKeyHome);

// Text compare that ignores letter case, as the file system and the
// registry do.
bool SameNameIgnoringCase(const String& a, const String& b);
