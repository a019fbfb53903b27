#pragma once
// The SSH side of the SFTP server: a listening socket, one thread per
// connection, and a clean stop that waits for every connection to end.
#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sftpkit/ssh_events.h"

struct SshServerSettings {
    int port = 22;                     // 0: any free port (Port() tells which)
    std::wstring certStore = L"MY";    // where the host certificate is found
    std::wstring certSubject;
    std::wstring authMethods = L"password,publickey";
    std::wstring encryptionAlgorithms; // empty: the SSH library's defaults
    std::wstring compressionAlgorithms;
    int maxConnections = 64;
    // So one address cannot hold every slot. A connection stops counting once
    // its client has closed it, though its thread may still be ending; 24 lets
    // a client of a dozen parallel sessions open them all again while the old
    // ones are still closing.
    int maxConnectionsPerAddress = 24;
    // How long a new connection waits for its events before the banner.
    std::chrono::milliseconds connectionEventWait{20000};
    std::chrono::milliseconds loginGraceTime{120000};  // until the SFTP subsystem runs
    int maxAuthRequests = 30;
};

class SshConnection;

class SshServer {
public:
    explicit SshServer(SshServerEvents& events);
    ~SshServer();  // stops without pumping
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;

    // Checks the settings, finds the host certificate and listens. Throws
    // Exception with a clear message (a port in use names the port).
    void Start(const SshServerSettings& settings);
    // Closes the listening socket, ends every connection (closing their open
    // files) and waits for their threads. `pump` is called while waiting, so
    // the UI thread keeps answering connections that wait for an event.
    void Stop(const std::function<void()>& pump);

    bool Listening() const { return listening_.load(); }
    int Port() const { return port_; }
    int ConnectionCount() const;

private:
    struct Worker {
        std::unique_ptr<SshConnection> connection;
        std::thread thread;
    };

    void AcceptLoop();
    void Accept();
    void ReapFinished();
    int ConnectionsFrom(const std::wstring& address) const;  // whose clients have not left

    SshServerEvents& events_;
    SshServerSettings settings_;
    std::atomic<bool> listening_{false};
    int port_ = 0;
    SOCKET listener_ = INVALID_SOCKET;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    int nextConnectionId_ = 1;
    std::atomic<int> sendThreads_{0};  // connections that send from a thread of their own
    bool refusingForLimit_ = false;
    std::wstring refusingAddress_;  // refused for its own limit, logged once per streak

    mutable std::mutex workersMutex_;
    std::list<Worker> workers_;
};
