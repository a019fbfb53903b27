#pragma once
// One client connection, from the accepted socket to the end of its SFTP
// session, run on a thread of its own: key exchange, authentication, one
// session channel with the "sftp" subsystem, then the SFTP packet loop.
#include <winsock2.h>

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdint>
#include <string>
#include <vector>

#include "sftpkit/ssh_events.h"
#include "sftpkit/ssh_server.h"

class SshConnection {
public:
    // `sendThreads` counts the connections of the server that send from a
    // thread of their own.
    SshConnection(int id, SOCKET socket, std::wstring address, int port, const SshServerSettings& settings,
                  SshServerEvents& events, std::atomic<int>& sendThreads);
    ~SshConnection();
    SshConnection(const SshConnection&) = delete;
    SshConnection& operator=(const SshConnection&) = delete;

    void Run();    // the connection's thread
    void Abort();  // any thread: ends the connection soon, also mid-transfer
    bool Finished() const { return finished_.load(); }
    // Any thread: the client has closed its end (or reset it) and nothing it
    // sent waits unread, or the connection has closed its sockets. Its thread
    // may still be winding down.
    bool ClientLeft() const;
    int Id() const { return id_; }
    const std::wstring& Address() const { return address_; }

    // For the SFTP event sink.
    SshServerEvents& Events() { return events_; }
    const std::wstring& User() const { return user_; }
    const std::wstring& HomeDir() const { return homeDir_; }
    // HomeDir as opened at login (null: it could not be).
    std::shared_ptr<const sftp::HomeFolder> HomeFolder() const { return homeFolder_; }
    const AbortFlag& AbortRequested() const { return abort_; }

private:
    struct Ending {  // why the connection ended, for the Disconnected event
        int statusCode = 0;
        std::wstring description;
    };

    Ending Serve();
    Ending KeyExchange();
    Ending Login();
    Ending RunSftp();
    int ReadChannel(uint8_t* buffer, int timeout);  // bytes read; 0 after `timeout` ms; -1 at the end
    // Waits up to `timeout` ms for requests or a larger window, then reads
    // what arrived into `buffer` (if given), as ReadChannel.
    int WaitForClient(uint8_t* buffer, int timeout);
    bool FlushOutput(std::vector<uint8_t>& out, size_t sent);  // all of `out` from `sent` on
    bool LoginTimeIsUp() const;
    Ending Failure(int code, const std::wstring& description);
    std::wstring SshError() const;
    void ReleaseSsh();
    void CloseOwnSockets();

    // libssh callbacks; `userdata` is the connection.
    static int OnAuthNone(ssh_session session, const char* user, void* userdata);
    static int OnAuthPassword(ssh_session session, const char* user, const char* password, void* userdata);
    static int OnAuthPublicKey(ssh_session session, const char* user, ssh_key key, char state, void* userdata);
    static ssh_channel OnChannelOpen(ssh_session session, void* userdata);
    static int OnSubsystem(ssh_session session, ssh_channel channel, const char* name, void* userdata);
    static int OnPty(ssh_session session, ssh_channel channel, const char* term, int width, int height,
                     int pxWidth, int pxHeight, void* userdata);
    static int OnShell(ssh_session session, ssh_channel channel, void* userdata);
    static int OnExec(ssh_session session, ssh_channel channel, const char* command, void* userdata);
    int Authenticate(SshAuthRequest request);
    bool CountAuthRequest();
    void RefuseRequest(const std::wstring& what);
    void Queued(bool queued);  // a status or log line the owner would not take ends the connection
    void Flood(const std::wstring& reason);

    const int id_;
    const std::wstring address_;
    const int port_;
    const SshServerSettings settings_;
    SshServerEvents& events_;
    std::atomic<int>& sendThreads_;

    std::atomic<bool> abort_{false};
    std::atomic<bool> finished_{false};
    // The accepted socket is ours to close only until libssh takes it: libssh
    // closes it itself (at an error, at the end), and the value may by then
    // belong to another client's new connection. Abort() wakes the thread
    // through a duplicate of it, which is ours for the whole connection.
    mutable std::mutex socketMutex_;
    SOCKET socket_;
    SOCKET wakeSocket_ = INVALID_SOCKET;
    bool socketsClosed_ = false;

    std::chrono::steady_clock::time_point loginDeadline_;
    Deadline eventDeadline_;  // for both events before the banner
    ssh_bind bind_ = nullptr;
    ssh_session session_ = nullptr;
    ssh_event event_ = nullptr;
    ssh_channel channel_ = nullptr;
    ssh_server_callbacks_struct serverCallbacks_{};
    ssh_channel_callbacks_struct channelCallbacks_{};

    bool authenticated_ = false;
    bool sftpStarted_ = false;
    bool clientFinished_ = false;  // the client ended the SFTP session itself
    uint32_t readSinceRefill_ = 0;  // channel bytes read since the window was last topped up
    int authRequests_ = 0;
    bool authLimitHit_ = false;
    int refusedRequests_ = 0;
    std::wstring flood_;  // why the connection must end (callbacks only mark it)
    std::wstring user_;
    std::wstring homeDir_;
    std::shared_ptr<const sftp::HomeFolder> homeFolder_;
};
