// Keeps Wine's desktop open for the length of a test session. With no
// program on it, Wine ends the desktop process a moment after the last window
// has closed and starts a new one for the next; a program that starts just
// then cannot create its windows. The test launcher starts one of these per
// session; ending the session's wineserver ends it.
#include <windows.h>

int main() {
    if (GetDesktopWindow() == nullptr) return 1;
    Sleep(INFINITE);
    return 0;
}
