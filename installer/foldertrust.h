#pragma once
// An all-users installation folder that no ordinary user may change: how the
// installer creates one, and whether an existing one may hold the program
// that every user's shortcuts and the machine's Run value start.
#include <windows.h>

#include "framework/sysutils.h"

enum class FolderTrust {
    Trusted,
    Link,           // a link or junction: what it leads to can change
    OtherOwner,     // owned by an account other than the trusted ones
    OtherWriter,    // another account may write, delete or change rights
    Unknown,        // cannot be opened or its descriptor read
};

// Creates the folder (one level) with a descriptor like the program-files
// folder's: SYSTEM and Administrators full control, Users read and run,
// nothing inherited from the parent. false when it was not created.
bool CreateAllUsersFolder(const String& path);

// Opens the folder itself, a link or junction not followed, to read its
// attributes and descriptor and to open files in it. INVALID_HANDLE_VALUE
// when it cannot.
HANDLE OpenFolderNoFollow(const String& path);

// The folder behind the handle (opened by OpenFolderNoFollow from path): a
// link, or an owner or writer other than SYSTEM, Administrators, the system's
// installer service and installingUser, is not trusted. path is asked too,
// as Wine shows a Unix link only there.
FolderTrust CheckFolderTrust(HANDLE folder, const String& path, PSID installingUser);
// The same for a path, as page 4 asks it.
FolderTrust CheckFolderTrust(const String& path);

// The descriptor's owner and grants alone (what Wine cannot keep is tested
// through this).
FolderTrust CheckDescriptorTrust(PSECURITY_DESCRIPTOR descriptor, PSID installingUser);
