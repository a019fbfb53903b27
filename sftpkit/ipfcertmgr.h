#pragma once
// Certificate manager component: creates, saves and reads the server's host
// certificate and keeps the selected one in a certificate store of this
// process, where the server component finds it by subject.
#include <cstdint>

#include "framework/component.h"
#include "framework/sysutils.h"
#include "sftpkit/ssh_certificate.h"

class TipfCertMgr : public TComponent {
public:
    explicit TipfCertMgr(TComponent* AOwner = nullptr);

    const String& CertStore() const { return certStore_; }
    void SetCertStore(const String& value) { certStore_ = value; }
    // Kept for the caller; the file format is always our own.
    const String& ExportFormat() const { return exportFormat_; }
    void SetExportFormat(const String& value) { exportFormat_ = value; }

    // Of the selected certificate; empty / 0 before one is created or read.
    const String& CertSubject() const { return selected_.subject; }
    std::int64_t CertSerialNumber() const { return selected_.serialNumber; }

    // A new certificate with an ed25519 host key becomes the selected one and
    // is added to the store CertStore. Throws Exception on failure.
    void CreateCertificate(const String& subject, std::int64_t serialNumber);
    // Writes the selected certificate to the file. Throws Exception on failure.
    void SaveCertificate(const String& fileName);
    // Reads the file; its certificate becomes the selected one and is added to
    // the store CertStore. Throws Exception for an unreadable or malformed file.
    void ReadCertificate(const String& fileName);

private:
    String certStore_ = L"MY";
    String exportFormat_ = L"PFX";
    HostCertificate selected_;
};
