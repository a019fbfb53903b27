#include "sftpkit/ipfcertmgr.h"

#include "sftpkit/ssh_certstore.h"

TipfCertMgr::TipfCertMgr(TComponent* AOwner) : TComponent(AOwner) {}

void TipfCertMgr::CreateCertificate(const String& subject, std::int64_t serialNumber) {
    HostCertificate created = CreateHostCertificate(subject, serialNumber);
    CertStores::Add(certStore_, created);
    selected_ = std::move(created);
}

void TipfCertMgr::SaveCertificate(const String& fileName) {
    SaveHostCertificate(selected_, fileName);
}

void TipfCertMgr::ReadCertificate(const String& fileName) {
    HostCertificate read = ReadHostCertificate(fileName);
    CertStores::Add(certStore_, read);
    selected_ = std::move(read);
}
