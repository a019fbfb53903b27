#pragma once
// A cipher failure on demand: the host program links libgcrypt's
// gcry_cipher_encrypt through a wrapper (ld --wrap), which fails every call
// from the armed one on. With AES-GCM the server encrypts each outgoing
// packet in one such call, so the calls before it count the packets that
// were encrypted whole.

// What a failed call leaves in its output (in place: in its first half,
// the rest still plain text).
constexpr char kEncryptFaultMark[] = "HALF-ENCRYPTED-";

// Fails the `call`-th encryption (1-based) and all later ones; `report` is
// told, once, how many calls succeeded before.
void ArmEncryptFault(long call, void (*report)(long succeeded));
