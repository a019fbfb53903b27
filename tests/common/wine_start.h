#pragma once
// Under load Wine now and then loses a new process before any of its code
// runs: its start fails with an internal error. Only such a start, which never
// ran, is made once more; a program that ran is never started again.
#include <windows.h>

// Calls `start` (one CreateProcess call) and, when Wine lost that process
// before it ran, once more; `again` says whether it did.
template <typename Start>
BOOL StartOnceMoreIfWineLostIt(Start start, bool& again) {
    again = false;
    if (start()) return TRUE;
    if (GetLastError() != ERROR_INTERNAL_ERROR) return FALSE;
    again = true;
    return start();
}
