/*
 * Wraps libgcrypt's encrypt call, linked in place of the real one, so that once armed with a
 * 1-based call number it counts every call and, from that call on, returns an internal error after
 * filling the output with the mark. ArmEncryptFault stores the reporter and the target. The
 * wrapper reads the target on each call, and the reporter runs only on the exact armed call.
 */
#include "encrypt_fault.h"

#include <gcrypt.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {
std::atomic<long> failAt{0};
// Counts only the calls made while armed, starting from zero in this process.
std::atomic<long> calls{0};
void (*reportFailure)(long) = nullptr;

void FillWithMark(uint8_t* out, size_t size) {
    // Repeats the mark without its trailing NUL: the mark has 15 characters, so output byte 15
    // gets the mark's first character again.
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(kEncryptFaultMark[i % (sizeof kEncryptFaultMark - 1)]);
}
}  // namespace

void ArmEncryptFault(long call, void (*report)(long succeeded)) {
    reportFailure = report;
    failAt = call;
}

extern "C" gcry_error_t __real_gcry_cipher_encrypt(gcry_cipher_hd_t h, void* out, size_t outSize, const void* in,
                                                  size_t inLength);

extern "C" gcry_error_t __wrap_gcry_cipher_encrypt(gcry_cipher_hd_t h, void* out, size_t outSize, const void* in,
                                                  size_t inLength) {
    const long armed = failAt.load();
    if (armed > 0) {
        const long call = ++calls;
        if (call >= armed) {
            // call - 1 is the number that succeeded: armed at 3, the third call reports 2, and the
            // fourth and later calls report nothing.
            if (call == armed && reportFailure != nullptr) reportFailure(call - 1);
            // A cipher that failed halfway: the output holds neither plain
            // nor cipher text but this mark, which must never reach the wire.
            if (out != nullptr && in != nullptr && in != out) {
                FillWithMark(static_cast<uint8_t*>(out), outSize);
            } else if (out != nullptr) {
                // Input and output share one buffer, or input is null: only the first half is
                // overwritten, so 32 bytes get 16 mark bytes and keep 16 plain ones.
                FillWithMark(static_cast<uint8_t*>(out), outSize / 2);  // in place: half done
            }
            return gcry_error(GPG_ERR_INTERNAL);
        }
    }
    // When unarmed (failAt 0 or below) or before the armed call, the real libgcrypt function runs
    // unchanged.
    return __real_gcry_cipher_encrypt(h, out, outSize, in, inLength);
}
