#pragma once
// Reads a .lnk file back through the shell's own IShellLinkW::Load.
#include "framework/sysutils.h"

struct LinkInfo {
    bool loaded = false;
    String target;
    String arguments;
    String workingDirectory;
    String description;
    String iconFile;
    int iconIndex = -1;
};

LinkInfo ReadShellLink(const String& path);
