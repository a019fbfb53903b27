#include "sftpkit/ssh_certstore.h"

#include <windows.h>

#include <map>
#include <mutex>

namespace {

struct NoCaseLess {
    bool operator()(const String& a, const String& b) const {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                    TRUE) == CSTR_LESS_THAN;
    }
};

// Store name -> subject -> certificate. Lives as long as the process, like
// the system stores it stands in for.
struct Stores {
    std::mutex mutex;
    std::map<String, std::map<String, HostCertificate>, NoCaseLess> byName;
};

Stores& TheStores() {
    static Stores stores;
    return stores;
}

}  // namespace

namespace CertStores {

void Add(const String& storeName, const HostCertificate& certificate) {
    Stores& stores = TheStores();
    std::lock_guard lock(stores.mutex);
    stores.byName[storeName][certificate.subject] = certificate;
}

std::optional<HostCertificate> Find(const String& storeName, const String& subject) {
    Stores& stores = TheStores();
    std::lock_guard lock(stores.mutex);
    auto store = stores.byName.find(storeName);
    if (store == stores.byName.end()) {
        return std::nullopt;
    }
    auto found = store->second.find(subject);
    if (found == store->second.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace CertStores
