#pragma once
// Which folder texts page 4 may accept as the installation folder. The
// uninstaller later removes that folder, only when nothing but the
// product's files is left in it, so it must be absolute (a relative text
// would be resolved against another working folder then) and neither a
// drive or share root nor a bare system folder (it would stay behind).
#include <vector>

#include "framework/sysutils.h"

enum class FolderRefusal { None, NotAbsolute, Root, SystemFolder };

// The system folders an uninstall must never empty: from the shell and
// from the environment of this process.
std::vector<String> SystemFolders();

// The text as typed; the comparison resolves "." and ".." and ignores
// letter case, "/" against "\" and trailing separators.
FolderRefusal CheckInstallFolder(const String& text, const std::vector<String>& systemFolders);
