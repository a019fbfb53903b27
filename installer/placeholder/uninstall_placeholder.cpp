// Stands in for the uninstaller until its own program is built: it starts,
// says what it is and ends.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    MessageBoxW(nullptr, L"The uninstaller is not available in this build.", L"Kelvara", MB_OK | MB_ICONINFORMATION);
    return 0;
}
