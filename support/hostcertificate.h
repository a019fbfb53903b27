#pragma once
// The server's host certificate beside the program: made by the server on its
// first start, or by the install run for all users (whose program folder the
// server may only read).
#include <cstdint>

inline constexpr wchar_t kHostCertificateFile[] = L"default.cer";
inline constexpr wchar_t kHostCertificateSubject[] = L"CN=Kelvara";
inline constexpr std::int64_t kHostCertificateSerialNumber = 7665602764LL;
