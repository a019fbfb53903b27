#pragma once
// Whether a folder may hold what every user of the machine, and an
// administrator, will run. Only the trusted accounts (SYSTEM,
// Administrators, the system's installer service and the account this
// process runs as) may change the folder, and no other account may delete,
// rename or re-permission any folder on the way to it; no link or junction
// lies on that way. The installer asks it of an all-users folder, the
// elevated uninstaller of its own folder.
#include <windows.h>

#include "framework/sysutils.h"

enum class FolderTrust {
    Trusted,
    Link,           // a link or junction on the way: what it leads to can change
    OtherOwner,     // owned by an account other than the trusted ones
    OtherWriter,    // another account may change it (on the way: delete, rename or re-permission it)
    Unknown,        // cannot be opened or its descriptor read
};

struct FolderVerdict {
    FolderTrust trust = FolderTrust::Unknown;
    String folder;  // the folder on the way that fails; empty when trusted
};

// Opens the folder itself, a link or junction not followed, to read its
// attributes and descriptor and to open files in it. INVALID_HANDLE_VALUE
// when it cannot.
HANDLE OpenFolderNoFollow(const String& path);

// The folder behind the handle (opened by OpenFolderNoFollow from path) and
// every folder on the way to it below the drive or share root.
FolderVerdict CheckFolderTrust(HANDLE folder, const String& path);
// The same for a path. A folder that does not exist yet is judged by the
// way to it: whether it could be made there safely.
FolderVerdict CheckFolderTrust(const String& path);

// The chosen folder's own owner and grants, inherited ones included: what
// files written into it would let others do too.
FolderTrust CheckDescriptorTrust(PSECURITY_DESCRIPTOR descriptor, PSID user);
// A folder on the way: its owner, and what its own grants and its parent's
// let others do to it (delete, rename, re-permission).
FolderTrust CheckWayTrust(PSECURITY_DESCRIPTOR folder, PSECURITY_DESCRIPTOR parent, PSID user);
// Whether the final path Windows reports for a handle names the folder that
// was opened (letter case, "\\?\" and a trailing separator aside).
bool SameFinalPath(const String& finalPath, const String& path);
