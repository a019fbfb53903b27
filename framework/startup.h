#pragma once
// The first step of every program: DLLs come from the system folder only,
// never from the program's folder or the current folder (the installer and
// uninstaller run with administrator rights from folders others may write).
#include <windows.h>

// Limits the search for DLLs loaded by name, the system's own loads on the
// program's behalf included, to the system folder. Each program's entry calls
// it before anything else.
void LimitDllSearchToSystemFolder();

// A DLL by bare name, from the system folder (or, for common controls, the
// side-by-side copy the manifest names), its own dependencies likewise.
HMODULE LoadSystemLibrary(const wchar_t* name);
