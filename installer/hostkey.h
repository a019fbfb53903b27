#pragma once
// The host key of an all-users install. Its program folder is read-only to
// the people who run the server, so the install run, which has administrator
// rights, makes the key there in the certificate file the server reads: every
// user's server then serves the one key, and only administrators may change it.
#include "framework/sysutils.h"

// Creates the certificate file in the installation folder (relative to the
// folder, opened and checked as for the run's other files), readable by every
// user. An existing file is kept byte for byte (clients already trust its
// key) and gets the same descriptor. Raises EFCreateError or the kit's
// Exception when the key cannot be made or the file written.
void MakeAllUsersHostKey(const String& folder);
