/*
 * Turns the server's text settings into libssh options. NoBlanks strips spaces and tabs from a
 * comma list and makes it UTF-8. ApplyBindOptions puts ciphers on a bind, and ApplySessionOptions
 * puts compression and a one-second I/O timeout on a session. AuthMethodBits maps method names to
 * SSH_AUTH_METHOD_* bits. CheckServerSettings runs all of these against a bind and session made
 * only for the test, so bad settings throw before any client connects.
 */
#include "sftpkit/ssh_options.h"

#include <memory>
#include <sstream>

#include "framework/sysutils.h"
#include "sftpkit/ssh_text.h"

namespace {

// How long one blocking libssh call may wait before we look at the stop and
// login-time flags again.
constexpr long kIoTimeoutSeconds = 1;

// Only spaces and tabs are removed, not other whitespace: for example L"aes256-ctr, aes128-ctr"
// becomes "aes256-ctr,aes128-ctr".
std::string NoBlanks(const std::wstring& list) {
    std::string text;
    for (char c : Utf8FromWide(list)) {
        if (c != ' ' && c != '\t') {
            text += c;
        }
    }
    return text;
}

}  // namespace

void ApplyBindOptions(ssh_bind bind, const SshServerSettings& settings) {
    bool noConfig = false;
    // Turns config processing off, so the bind takes its settings from this code and not from a
    // configuration file.
    ssh_bind_options_set(bind, SSH_BIND_OPTIONS_PROCESS_CONFIG, &noConfig);
    const std::string ciphers = NoBlanks(settings.encryptionAlgorithms);
    if (!ciphers.empty()) {
        // The same list is set for both directions. A failure on either is reported with the
        // setting as the user wrote it, spaces included.
        if (ssh_bind_options_set(bind, SSH_BIND_OPTIONS_CIPHERS_C_S, ciphers.c_str()) != SSH_OK ||
            ssh_bind_options_set(bind, SSH_BIND_OPTIONS_CIPHERS_S_C, ciphers.c_str()) != SSH_OK) {
            throw Exception(L"None of the encryption algorithms \"" + settings.encryptionAlgorithms +
                            L"\" is supported.");
        }
    }
}

void ApplySessionOptions(ssh_session session, const SshServerSettings& settings) {
    const std::string compression = NoBlanks(settings.compressionAlgorithms);
    if (!compression.empty()) {
        // Compression follows the ciphers' pattern: one list for both directions, and an empty
        // setting keeps libssh's defaults.
        if (ssh_options_set(session, SSH_OPTIONS_COMPRESSION_C_S, compression.c_str()) != SSH_OK ||
            ssh_options_set(session, SSH_OPTIONS_COMPRESSION_S_C, compression.c_str()) != SSH_OK) {
            throw Exception(L"None of the compression algorithms \"" + settings.compressionAlgorithms +
                            L"\" is supported.");
        }
    }
    // SSH_OPTIONS_TIMEOUT takes a long, in seconds, through a pointer. One second bounds each
    // blocking libssh call.
    long timeout = kIoTimeoutSeconds;
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &timeout);
}

int AuthMethodBits(const std::wstring& methods) {
    int bits = 0;
    std::stringstream list(NoBlanks(methods));
    std::string name;
    // Names are compared exactly, so "Password" adds no bit. A list with no known name yields 0,
    // which CheckServerSettings rejects.
    while (std::getline(list, name, ',')) {
        if (name == "password") {
            bits |= SSH_AUTH_METHOD_PASSWORD;
        } else if (name == "publickey") {
            bits |= SSH_AUTH_METHOD_PUBLICKEY;
        }
    }
    return bits;
}

void CheckServerSettings(const SshServerSettings& settings) {
    if (settings.port < 0 || settings.port > 65535) {
        throw Exception(L"The port " + std::to_wstring(settings.port) + L" is not a valid TCP port.");
    }
    // Both values need at least 1. Port 0 passes the check above and means any free port.
    if (settings.maxConnectionsPerAddress < 1 || settings.connectionEventWait.count() < 1) {
        throw Exception(L"The connection limits are not valid.");
    }
    if (AuthMethodBits(settings.authMethods) == 0) {
        throw Exception(L"None of the authentication methods \"" + settings.authMethods +
                        L"\" is supported (use password, publickey).");
    }
    // The unique_ptrs with libssh's free functions release the test bind and session on every
    // path, also when an Apply function throws.
    std::unique_ptr<ssh_bind_struct, decltype(&ssh_bind_free)> bind(ssh_bind_new(), &ssh_bind_free);
    std::unique_ptr<ssh_session_struct, decltype(&ssh_free)> session(ssh_new(), &ssh_free);
    if (bind == nullptr || session == nullptr) {
        throw Exception(L"The SSH library cannot be initialised.");
    }
    ApplyBindOptions(bind.get(), settings);
    ApplySessionOptions(session.get(), settings);
}
