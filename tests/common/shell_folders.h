#pragma once
// The person's desktop and Start-menu programs folders, of the user and of
// all users, answered from a test's own folders (KnownFolderPath through the
// test seam), so an install never reaches the machine's real ones.
#include <windows.h>
#include <shlobj.h>

#include <optional>

#include "framework/sysutils.h"
#include "framework/testseam.h"

struct ShellFolders {
    String userDesktop;
    String userPrograms;
    String commonDesktop;
    String commonPrograms;
};

// Other known folders stay the shell's; an empty text is a folder the shell
// cannot say.
inline testseam::KnownFolderFn AnswerShellFolders(const ShellFolders& folders) {
    return [folders](const GUID& id) -> std::optional<String> {
        if (id == FOLDERID_Desktop) return folders.userDesktop;
        if (id == FOLDERID_Programs) return folders.userPrograms;
        if (id == FOLDERID_PublicDesktop) return folders.commonDesktop;
        if (id == FOLDERID_CommonPrograms) return folders.commonPrograms;
        return std::nullopt;
    };
}
