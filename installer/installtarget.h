#pragma once
// The install run's files in the installation folder. Each is created
// relative to a handle of the folder itself, opened at that moment (for all
// users without following a link or junction) and, for all users, checked
// then with the way to it: a folder that is swapped for a link, or made
// changeable by others, after page 4 checked it never receives a file.
#include "framework/owners.h"
#include "framework/streams.h"
#include "framework/sysutils.h"

// The run's first step: the folder is created when missing (one level; for
// all users with the protected descriptor) and, for all users, may be
// trusted, the whole way to it. false when it is missing or, for all users, not trusted.
bool PrepareInstallFolder(const String& folder, bool allUsers);

// Creates or replaces folder + "\" + name with the whole content of data.
// EFCreateError, as SaveToFile raises it, when the folder cannot be opened
// or trusted or the file cannot be written.
void SaveToInstallFolder(const String& folder, bool allUsers, const String& name, TCustomMemoryStream& data);

// EFCreateError for path, as SaveToFile raises it.
[[noreturn]] void CannotCreate(const String& path, const String& reason);

// The folder opened and checked as SaveToInstallFolder opens it, to create
// path inside it. EFCreateError when it cannot be opened or trusted.
UniqueHandle OpenInstallFolder(const String& folder, bool allUsers, const String& path);
