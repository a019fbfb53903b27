#pragma once
// Who this process runs as, and the protected descriptors the programs give
// what must not take its rights from the folder above. Protected (P): no
// grant of a parent such as C:\ reaches the object.
#include <windows.h>

#include <vector>

#include "framework/sysutils.h"

// A folder every user may read and run and only administrators change, as
// the program-files folder is. Owned by Administrators, not by whoever
// installed: another administrator's removal or reinstall must trust it.
inline constexpr wchar_t kAllUsersFolderSddl[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
// A file every user may read and only administrators change.
inline constexpr wchar_t kAllUsersReadOnlyFileSddl[] = L"O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)";
// The folder of a batch run with administrator rights: full control for
// SYSTEM and Administrators (passed on to the batch), no one else.
inline constexpr wchar_t kProtectedBatchFolderSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
// A file only its user, SYSTEM and Administrators may open (a private key).
String OwnerOnlyFileSddl(const String& userSid);

// The account this process runs as (its token's user); empty when unknown.
std::vector<BYTE> ProcessUserSid();
// The same as text ("S-1-5-21-..."); empty when unknown.
String ProcessUserSidText();
