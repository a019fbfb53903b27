/*
 * Runs the listening side of the SSH server. Start checks the settings, binds a non-blocking IPv4
 * listener on every interface and starts AcceptLoop on a thread of its own. AcceptLoop polls with
 * select and accepts each waiting client. It refuses clients over the global or per-address limit
 * and gives each admitted socket an SshConnection on its own thread. workers_, guarded by
 * workersMutex_, is shared by the accept thread and callers of ConnectionCount and Stop.
 * ReapFinished joins ended connections. Stop aborts them all and pumps until every one has
 * finished.
 */
#include "sftpkit/ssh_server.h"

#include <ws2tcpip.h>

#include <algorithm>

#include "framework/sysutils.h"
#include "sftpkit/ssh_certstore.h"
#include "sftpkit/ssh_connection.h"
#include "sftpkit/ssh_options.h"
#include "sftpkit/ssh_random.h"

namespace {

// How often the accept loop looks at the stop flag when no client comes.
constexpr long kAcceptPollMicroseconds = 100 * 1000;

// Turns a Winsock or system error code into the system's message. Trailing line breaks and full
// stops are cut so the text fits inside a sentence. Without a system message it falls back to
// "socket error N".
String SocketError(int code) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
                                  nullptr);
    String text = length > 0 ? String(buffer, length) : L"socket error " + std::to_wstring(code);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes FormatMessageW allocate with LocalAlloc. When the call
    // failed, buffer stays null and LocalFree of null does nothing.
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

SshServer::SshServer(SshServerEvents& events) : events_(events) {}

// With an empty pump, a connection waiting on an event that only this thread would answer ends
// only through its abort flag.
SshServer::~SshServer() {
    Stop({});
}

// Counts every connection whose thread has not finished, also those whose client already left.
// Stop and the maxConnections check rely on this.
int SshServer::ConnectionCount() const {
    std::lock_guard lock(workersMutex_);
    return static_cast<int>(std::count_if(workers_.begin(), workers_.end(),
                                          [](const Worker& w) { return !w.connection->Finished(); }));
}

// Unlike ConnectionCount, this skips connections whose client has closed its end. A client that
// reconnects while its old sessions wind down is therefore not refused because of them.
int SshServer::ConnectionsFrom(const std::wstring& address) const {
    std::lock_guard lock(workersMutex_);
    return static_cast<int>(std::count_if(workers_.begin(), workers_.end(), [&](const Worker& w) {
        return !w.connection->Finished() && w.connection->Address() == address && !w.connection->ClientLeft();
    }));
}

void SshServer::Start(const SshServerSettings& settings) {
    // A second Start while listening is ignored, and its settings are not applied.
    if (listening_) {
        return;
    }
    // These checks run before WSAStartup, so a failure leaves no network state to undo.
    CheckServerSettings(settings);
    if (!CertStores::Find(settings.certStore, settings.certSubject)) {
        throw Exception(L"No certificate with the subject \"" + settings.certSubject +
                        L"\" in the certificate store \"" + settings.certStore + L"\".");
    }
    // This is only logged: listening goes on with the slower generator.
    if (!FastRandomGeneratorActive()) {
        events_.Log(0, 1, L"The fast random generator is not in use: transfers will be slow", L"Setup");
    }

    WSADATA wsa{};
    // Each successful WSAStartup is matched by one WSACleanup, either on the failure paths below
    // or in Stop.
    if (int rc = WSAStartup(MAKEWORD(2, 2), &wsa); rc != 0) {
        throw Exception(L"Networking cannot be started: " + SocketError(rc) + L".");
    }
    const String portText = std::to_wstring(settings.port);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) {
        int error = WSAGetLastError();
        WSACleanup();
        throw Exception(L"Cannot listen on port " + portText + L": " + SocketError(error) + L".");
    }
    // Another program on the same port must make us fail, not share it.
    BOOL exclusive = TRUE;
    setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<u_short>(settings.port));
    u_long nonBlocking = 1;  // accept() after select() must not hang on a peer that left
    // Bind, listen and the non-blocking switch share one error path. Both WSAEADDRINUSE and
    // WSAEACCES get the port-in-use message.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, SOMAXCONN) != 0 || ioctlsocket(listener, FIONBIO, &nonBlocking) != 0) {
        int error = WSAGetLastError();
        closesocket(listener);
        WSACleanup();
        if (error == WSAEADDRINUSE || error == WSAEACCES) {
            throw Exception(L"Cannot listen on port " + portText + L": the port is already in use.");
        }
        throw Exception(L"Cannot listen on port " + portText + L": " + SocketError(error) + L".");
    }
    sockaddr_in bound{};
    int boundLength = sizeof bound;
    // Reads back the bound port, so that with settings.port 0 Port() reports the port the system
    // chose.
    getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &boundLength);

    settings_ = settings;
    port_ = ntohs(bound.sin_port);
    listener_ = listener;
    // These are reset before the thread starts, so a Start after Stop sees neither the old stop
    // flag nor old refusal streaks.
    stopping_ = false;
    refusingForLimit_ = false;
    refusingAddress_.clear();
    listening_ = true;
    // The accept thread starts last, after every field it reads has been set.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void SshServer::Stop(const std::function<void()>& pump) {
    if (!listening_) {
        return;
    }
    // The accept thread is joined before the listener closes, so select and accept never use a
    // closed socket. After the join no new worker can be added.
    stopping_ = true;
    if (acceptThread_.joinable()) {
        acceptThread_.join();
    }
    closesocket(listener_);
    listener_ = INVALID_SOCKET;

    {
        std::lock_guard lock(workersMutex_);
        for (Worker& worker : workers_) {
            // Every connection is asked to end; each one's Finished turns true as its thread winds
            // down.
            worker.connection->Abort();
        }
    }
    // Connections may be waiting for the UI thread (our caller): keep it
    // answering until every one has ended.
    while (ConnectionCount() > 0) {
        // pump is empty when called from the destructor; the loop then only sleeps 5 ms per round.
        if (pump) {
            pump();
        }
        Sleep(5);
    }
    // Workers are moved out under the lock and joined outside it, so ConnectionCount callers never
    // block behind a join.
    std::list<Worker> ended;
    {
        std::lock_guard lock(workersMutex_);
        ended.swap(workers_);
    }
    for (Worker& worker : ended) {
        worker.thread.join();
    }
    if (pump) {
        pump();  // the Disconnected notices, before the caller reports the stop
    }
    // listening_ falls only after every thread is joined, so a following Start cannot begin while
    // old connections still run.
    listening_ = false;
    WSACleanup();
}

void SshServer::AcceptLoop() {
    // Level-triggered on purpose: a readiness test that is repeated cannot
    // miss a connection the way an edge-triggered event can (seen under Wine
    // with eight clients connecting at once).
    while (!stopping_) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener_, &readable);
        // select returns within 100 ms, so the stop flag is seen within about that time. Winsock
        // ignores select's first argument.
        timeval wait{0, kAcceptPollMicroseconds};
        if (select(0, &readable, nullptr, nullptr, &wait) > 0) {
            Accept();
        }
        // Reaping runs on every pass, also when no client came, so ended threads are joined
        // without waiting for a new connection.
        ReapFinished();
    }
}

// Drains the listener once select reports it readable. accept repeats until it fails, which on
// this non-blocking socket means no client waits.
void SshServer::Accept() {
    while (true) {
        sockaddr_in peer{};
        int peerLength = sizeof peer;
        SOCKET client = accept(listener_, reinterpret_cast<sockaddr*>(&peer), &peerLength);
        if (client == INVALID_SOCKET) {
            return;  // WSAEWOULDBLOCK: no more waiting
        }
        // Accepted sockets inherit the listener's non-blocking mode, and the
        // connection keeps it: the SSH library only reads what a poll says is
        // there, and a blocking read of a peer that reset the connection can
        // wait forever under Wine (neither the reset nor a shutdown wakes it).

        wchar_t addressText[INET_ADDRSTRLEN] = {};
        InetNtopW(AF_INET, &peer.sin_addr, addressText, INET_ADDRSTRLEN);
        const int peerPort = ntohs(peer.sin_port);

        // Reaping first frees the slots of connections that already ended, so the limit counts
        // only live ones.
        ReapFinished();
        // A refused socket is closed at once, before any SSH exchange. With maxConnections 64, the
        // 65th and later clients log one line together. refusingForLimit_ resets once a client
        // passes this check.
        if (ConnectionCount() >= settings_.maxConnections) {
            closesocket(client);
            if (!refusingForLimit_) {
                refusingForLimit_ = true;
                events_.Log(0, 1,
                            L"Refusing connections: " + std::to_wstring(settings_.maxConnections) +
                                L" clients are connected (last from " + addressText + L":" +
                                std::to_wstring(peerPort) + L")",
                            L"Connection");
            }
            continue;
        }
        refusingForLimit_ = false;
        // refusingAddress_ holds only the last address refused, so two addresses refused by turns
        // each log every time.
        if (ConnectionsFrom(addressText) >= settings_.maxConnectionsPerAddress) {
            closesocket(client);
            if (refusingAddress_ != addressText) {
                refusingAddress_ = addressText;
                events_.Log(0, 1,
                            L"Refusing connections from " + refusingAddress_ + L": " +
                                std::to_wstring(settings_.maxConnectionsPerAddress) +
                                L" clients from this address are connected",
                            L"Connection");
            }
            continue;
        }
        // Admitting a client from the refused address ends its streak, so its next refusal logs
        // again.
        if (refusingAddress_ == addressText) {
            refusingAddress_.clear();
        }
        // Ids go only to admitted clients, and from here the socket belongs to the connection.
        auto connection = std::make_unique<SshConnection>(nextConnectionId_++, client, addressText, peerPort,
                                                          settings_, events_, sendThreads_);
        // The thread gets the raw pointer. The unique_ptr in the same Worker keeps the object
        // alive until ReapFinished or Stop has joined that thread, and list nodes never move.
        SshConnection* raw = connection.get();
        std::lock_guard lock(workersMutex_);
        workers_.push_back(Worker{std::move(connection), std::thread([raw] { raw->Run(); })});
    }
}

// Finished workers are spliced out under the lock and joined after it is released. Their
// connections are destroyed when `ended` goes out of scope.
void SshServer::ReapFinished() {
    std::list<Worker> ended;
    {
        std::lock_guard lock(workersMutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (it->connection->Finished()) {
                // it++ moves on before splice takes the node, so the loop's iterator stays valid.
                ended.splice(ended.end(), workers_, it++);
            } else {
                ++it;
            }
        }
    }
    for (Worker& worker : ended) {
        worker.thread.join();
    }
}
