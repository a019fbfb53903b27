#include "sftpkit/ssh_random.h"

#include <gcrypt.h>

namespace {

// Priority 101 runs before the unprioritised constructor of the static libssh.
__attribute__((constructor(101))) void SelectFastRandomGenerator() {
    gcry_control(GCRYCTL_SET_PREFERRED_RNG_TYPE, GCRY_RNG_TYPE_FIPS);
}

}  // namespace

bool FastRandomGeneratorActive() {
    int type = 0;
    gcry_control(GCRYCTL_GET_CURRENT_RNG_TYPE, &type);
    return type == GCRY_RNG_TYPE_FIPS;
}
