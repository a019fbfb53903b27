#pragma once
// The two-string list's tests run against the server's and the uninstaller's
// builds of the list; their suites are named apart.
#ifdef KELVARA_UNINSTALLER
#define TWO_STRING_LIST UninstallerTwoStringList
#else
#define TWO_STRING_LIST TwoStringList
#endif
