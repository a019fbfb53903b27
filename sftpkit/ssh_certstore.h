#pragma once
// The process's certificate stores ("MY" and any other name), filled by the
// certificate manager and searched by subject when the server starts.
#include <optional>

#include "sftpkit/ssh_certificate.h"

namespace CertStores {

// Adds or replaces the certificate with that subject in the named store.
void Add(const String& storeName, const HostCertificate& certificate);

// The certificate with exactly that subject; store names ignore letter case.
std::optional<HostCertificate> Find(const String& storeName, const String& subject);

}  // namespace CertStores
