#pragma once
// What the SSH transport reports to, and asks of, its owner. Called on the
// connections' own threads; the server component implements it by handing
// each call to the UI thread. Calls that return an answer wait for it and
// give up with a refusal once `abort` is set (the server is stopping).
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "sftpkit/sftp_engine.h"

using AbortFlag = std::atomic<bool>;
using Deadline = std::chrono::steady_clock::time_point;

struct SshHostKeyChoice {
    std::wstring certStore;
    std::wstring certSubject;
};

struct SshAuthRequest {
    int connectionId = 0;
    std::wstring user;
    std::wstring service;       // "ssh-connection"
    std::wstring authMethod;    // "password" or "publickey"
    std::wstring authParam;     // the password, or the public key in base64
    std::wstring keyAlgorithm;  // public key only, e.g. "ssh-ed25519"
};

struct SshAuthAnswer {
    bool accept = false;
    bool partialSuccess = false;
    std::wstring availableMethods;  // offered after a refusal
    std::wstring homeDir;           // when not empty: this connection's root
};

class SshServerEvents {
public:
    virtual ~SshServerEvents() = default;

    // The two events before the banner give up at `deadline` too (no answer:
    // nothing), so a busy owner cannot hold every new client.
    virtual std::optional<bool> ConnectionRequest(const std::wstring& address, int port, Deadline deadline,
                                                  const AbortFlag& abort) = 0;
    // Before the key exchange; returns the host certificate to use.
    virtual std::optional<SshHostKeyChoice> Connected(int connectionId, Deadline deadline,
                                                      const AbortFlag& abort) = 0;
    virtual SshAuthAnswer UserAuthRequest(const SshAuthRequest& request, const AbortFlag& abort) = 0;

    // Notices: queued, not awaited. Status and log lines return false when the
    // connection has too many waiting already (the line is dropped): the
    // connection then ends.
    virtual bool SshStatus(int connectionId, const std::wstring& message) = 0;
    virtual bool Log(int connectionId, int logLevel, const std::wstring& message, const std::wstring& logType) = 0;
    virtual void Error(int connectionId, int errorCode, const std::wstring& description) = 0;
    virtual void Disconnected(int connectionId, int statusCode, const std::wstring& description) = 0;

    // SFTP operations that need permission: return the reply status (0 = go ahead).
    virtual int DirCreate(int connectionId, const std::wstring& user, const std::wstring& path,
                          const SftpAttributes& attributes, const AbortFlag& abort) = 0;
    virtual int DirRemove(int connectionId, const std::wstring& user, const std::wstring& path,
                          const AbortFlag& abort) = 0;
    virtual int FileRemove(int connectionId, const std::wstring& user, const std::wstring& path,
                           const AbortFlag& abort) = 0;
    virtual int FileRename(int connectionId, const std::wstring& user, const std::wstring& path,
                           const std::wstring& newPath, int flags, const AbortFlag& abort) = 0;
    virtual int FileOpen(int connectionId, const std::wstring& user, const std::wstring& path, int desiredAccess,
                         int flags, const SftpAttributes& attributes, std::wstring& handle,
                         const AbortFlag& abort) = 0;
    virtual void FileClose(int connectionId, const std::wstring& user, const std::wstring& path,
                           const std::wstring& handle) = 0;

    // The server's root folder, opened when it was given (null: none that
    // could be opened); any thread, no waiting.
    virtual std::shared_ptr<const sftp::HomeFolder> CurrentRootFolder() = 0;
};
