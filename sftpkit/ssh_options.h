#pragma once
// Turns the server's text settings into libssh options. Names the SSH library
// does not know are dropped; a list left with none throws Exception.
#include <libssh/libssh.h>
#include <libssh/server.h>

#include "sftpkit/ssh_server.h"

// Ciphers on a bind (they are copied into each session it accepts).
void ApplyBindOptions(ssh_bind bind, const SshServerSettings& settings);
// Compression and the I/O timeout on an accepted session.
void ApplySessionOptions(ssh_session session, const SshServerSettings& settings);
// "password,publickey" -> SSH_AUTH_METHOD_* bits; unknown names are ignored.
int AuthMethodBits(const std::wstring& methods);
// Fails early, at StartListening, for settings no connection could use.
void CheckServerSettings(const SshServerSettings& settings);
