#pragma once
// A byte count as text: "1.50 KB". The uninstaller does not carry it.
#include "framework/sysutils.h"

#if !defined(KELVARA_UNINSTALLER)
// Scales the count by 1024 while it reaches 1024 (Bytes, KB, MB, GB, TB) and
// formats it with two decimals, the user's decimal separator, a space and
// the unit.
String FormatByteSize(int count);
#endif
