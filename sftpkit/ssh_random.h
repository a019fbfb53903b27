#pragma once
// libgcrypt's default random generator costs hundreds of microseconds per
// call under Windows (it polls system state), and the SSH layer asks it for
// every packet's padding. The SP 800-90A DRBG is fast; it must be chosen
// before libssh initialises libgcrypt, which its own library constructor
// does before main(). ssh_random.cpp does that in an earlier constructor.

// True when libgcrypt runs the fast generator. Checked when listening starts.
bool FastRandomGeneratorActive();

// True once libgcrypt has drawn a seed, which comes from the system's
// generator (BCryptGenRandom) rather than from polling system state.
bool SeededFromSystemGenerator();
