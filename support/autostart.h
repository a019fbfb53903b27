#pragma once
// The Run value that starts the server with Windows: the server's settings
// window writes it, the uninstaller deletes it when it names the removed
// program.
inline constexpr wchar_t kAutoStartKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kAutoStartValue[] = L"kelvara";
