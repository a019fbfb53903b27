#pragma once
// Appending a text file to a memo, read the way its detected encoding asks.
// Part of the installer's build of the library only.
#if defined(KELVARA_INSTALLER)
#include "framework/sysutils.h"

class TMemo;

// 0 when the file was read, -1 when there is no such file (memo untouched).
// ANSI, ASCII and binary files are added as one text, every other kind line
// by line. The memo is never cleared. Read errors raise the framework's
// exceptions.
int LoadTextFileIntoMemo(const String& path, TMemo* memo);
// True for a non-empty text whose every UTF-16 unit is below 256.
bool IsLatin1Text(const String& text);
// The library's fixed count, 100000000.
int HundredMillion();
#endif
