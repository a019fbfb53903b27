#include "sftpkit/ssh_random.h"

#include <windows.h>
#include <bcrypt.h>
#include <gcrypt.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace {

// Priority 101 runs before the unprioritised constructor of the static libssh.
__attribute__((constructor(101))) void SelectFastRandomGenerator() {
    gcry_control(GCRYCTL_SET_PREFERRED_RNG_TYPE, GCRY_RNG_TYPE_FIPS);
}

std::atomic<bool> seededFromSystem{false};

using AddEntropy = void (*)(const void*, size_t, int);

bool AddSystemRandom(AddEntropy add, int origin, size_t length) {
    unsigned char buffer[256];
    while (length > 0) {
        const size_t chunk = std::min(length, sizeof buffer);
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, buffer, static_cast<ULONG>(chunk),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            SecureZeroMemory(buffer, sizeof buffer);
            return false;
        }
        add(buffer, chunk, origin);
        length -= chunk;
    }
    SecureZeroMemory(buffer, sizeof buffer);
    return true;
}

}  // namespace

// libgcrypt's own Windows gatherer polls every NtQuerySystemInformation class
// for entropy, the system-wide handle list among them: slow everywhere, and
// under Wine that query brings the whole wineserver down while any process is
// still starting. These definitions take the place of that gatherer in the
// static link (a second definition would fail the link, not pass silently):
// libgcrypt is seeded from the system's own generator instead.
extern "C" int _gcry_rndw32_gather_random(AddEntropy add, int origin, size_t length, int level) {
    if (level == 0) return 0;
    if (!AddSystemRandom(add, origin, length)) return -1;
    seededFromSystem = true;
    return 0;
}

extern "C" void _gcry_rndw32_gather_random_fast(AddEntropy add, int origin) {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    add(&counter, sizeof counter, origin);
}

bool FastRandomGeneratorActive() {
    int type = 0;
    gcry_control(GCRYCTL_GET_CURRENT_RNG_TYPE, &type);
    return type == GCRY_RNG_TYPE_FIPS;
}

bool SeededFromSystemGenerator() { return seededFromSystem; }
