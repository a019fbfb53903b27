#pragma once
// Shell links (.lnk files) through the shell's COM objects. Stateless: make
// one, call one operation, Release, delete.
#include <cstdint>

#include "framework/sysutils.h"

class TShortcutMaker {
public:
    // 0 when the link file was saved, -1 on any failure (nothing shown).
    std::int32_t CreateShellLink(const String& linkPath, const String& target, const String& description,
                                 const String& iconFile, std::int32_t iconIndex, const String& workingDirectory);
    // The tall OK box "Error creating the shortcut:" + detail; returns 0.
    int ShowShortcutError(const String& title, const String& detail);
    int Release() { return 0; }
};

TShortcutMaker* NewShortcutMaker();
