#pragma once
// Host certificate: a subject, a serial number and the SSH host key, kept in
// a small text file of our own:
//
//   Kelvara host certificate
//   Subject: CN=Kelvara
//   Serial number: 7665602764
//   -----BEGIN OPENSSH PRIVATE KEY-----
//   ...
//   -----END OPENSSH PRIVATE KEY-----
//
// Every failure throws the framework's Exception with a message naming the file.
#include <cstdint>
#include <string>

#include "framework/sysutils.h"

struct HostCertificate {
    String subject;
    std::int64_t serialNumber = 0;
    std::string privateKey;  // the key as libssh exports it (OpenSSH format)
};

// A new ed25519 host key with the given subject and serial number.
HostCertificate CreateHostCertificate(const String& subject, std::int64_t serialNumber);

// Writes through a temporary file beside the target, so a failed save leaves
// an existing file as it was.
void SaveHostCertificate(const HostCertificate& certificate, const String& fileName);

HostCertificate ReadHostCertificate(const String& fileName);

// The file's text, and its parser (which checks that the key loads).
std::string FormatHostCertificate(const HostCertificate& certificate);
HostCertificate ParseHostCertificate(const std::string& text, const String& fileName);
