// The SSH transport against raw TCP peers: bad settings fail at start with
// clear messages, garbage and idle peers are cut off while others are still
// served, connections are bounded, every socket is closed once, and stopping
// never hangs.
#include <gtest/gtest.h>
#include <libssh/libssh.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sftpkit/ipfcertmgr.h"
#include "sftpkit/home_folder.h"
#include "sftpkit/ipfsftpserver.h"
#include "sftpkit/ssh_errors.h"
#include "sftpkit/ssh_server.h"
#include "tests/sftpkit/socket_ledger.h"
#include "tests/sftpkit/test_support.h"

using namespace std::chrono_literals;

namespace {

// A client of the SSH library's own, logged in with one session channel open.
class LibsshClient {
public:
    // Connects, logs in as tester with a password and opens a session channel; any failed step
    // leaves Channel() null instead of throwing, so tests check Channel() or Connected().
    explicit LibsshClient(int port) : session_(ssh_new()) {
        bool noConfig = false;
        ssh_options_set(session_, SSH_OPTIONS_HOST, "127.0.0.1");
        ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
        ssh_options_set(session_, SSH_OPTIONS_USER, "tester");
        // Keeps ssh config files from changing the host, port or user set above.
        ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
        if (ssh_connect(session_) == SSH_OK &&
            ssh_userauth_password(session_, nullptr, "secret") == SSH_AUTH_SUCCESS) {
            channel_ = ssh_channel_new(session_);
            if (ssh_channel_open_session(channel_) != SSH_OK) {
                ssh_channel_free(channel_);
                channel_ = nullptr;
            }
        }
    }
    // Sends EOF and closes the channel before disconnecting, so the server sees the session end in
    // order.
    ~LibsshClient() {
        if (channel_ != nullptr) {
            ssh_channel_send_eof(channel_);
            ssh_channel_close(channel_);
            ssh_channel_free(channel_);
        }
        ssh_disconnect(session_);
        ssh_free(session_);
    }
    LibsshClient(const LibsshClient&) = delete;
    LibsshClient& operator=(const LibsshClient&) = delete;

    ssh_channel Channel() const { return channel_; }
    bool Connected() const { return ssh_is_connected(session_) != 0; }

private:
    ssh_session session_;
    ssh_channel channel_ = nullptr;
};

// A whole login and SFTP start, then a goodbye.
bool SftpSessionStarts(int port) {
    // The client is destroyed on return, so the session has ended before the caller goes on.
    LibsshClient client(port);
    return client.Channel() != nullptr && ssh_channel_request_subsystem(client.Channel(), "sftp") == SSH_OK;
}

// Holds the next connections that pass it, as a busy program or a slow end
// would, for as long as a Hold of it lives (or until the server stops).
class Gate {
public:
    // Closes the gate for count callers on construction; destruction opens it and releases every
    // held caller.
    class Hold {
    public:
        Hold(Gate& gate, int count) : gate_(gate) { gate_.Close(count); }
        ~Hold() { gate_.Open(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Gate& gate_;
    };

    // Each of the first toHold_ callers after Close is counted in held_, then waits while the gate
    // is closed; any other caller returns at once. With Hold(gate, 3) in place, the fourth caller
    // passes straight through.
    void Pass(const AbortFlag* abort = nullptr) {
        std::unique_lock lock(mutex_);
        if (toHold_ == 0) {
            return;
        }
        --toHold_;
        ++held_;
        changed_.notify_all();
        while (closed_ && !(abort != nullptr && *abort)) {
            changed_.wait_for(lock, 10ms);  // the stop sets `abort` without a notice
        }
    }
    // True once `count` connections are held here, within the time.
    bool Holds(int count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        // Waits on the condition Pass notifies; returns false if fewer than count callers arrived
        // within limit.
        return changed_.wait_for(lock, limit, [&] { return held_ >= count; });
    }

private:
    // Resets held_, so Holds counts only callers that arrived since this Hold began.
    void Close(int count) {
        std::lock_guard lock(mutex_);
        closed_ = true;
        toHold_ = count;
        held_ = 0;
    }
    // Also clears toHold_, so later callers pass even when fewer than count arrived.
    void Open() {
        std::lock_guard lock(mutex_);
        closed_ = false;
        toHold_ = 0;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    int toHold_ = 0;
    int held_ = 0;
};

// Answers everything at once on the connection's own thread.
class RecordingEvents : public SshServerEvents {
public:
    // Waits in requests while a Hold is active, with abort letting a stop release it, then accepts
    // unless refuseAll is set.
    std::optional<bool> ConnectionRequest(const std::wstring&, int, Deadline, const AbortFlag& abort) override {
        requests.Pass(&abort);
        return !refuseAll;
    }
    std::optional<SshHostKeyChoice> Connected(int, Deadline, const AbortFlag&) override {
        // Every connection uses the certificate SetUpTestSuite creates, looked up by subject in
        // the MY store.
        return SshHostKeyChoice{L"MY", L"CN=Transport Test"};
    }
    SshAuthAnswer UserAuthRequest(const SshAuthRequest&, const AbortFlag&) override {
        SshAuthAnswer answer;
        answer.accept = true;
        return answer;
    }
    bool SshStatus(int, const std::wstring&) override { return true; }
    // Returning false says the owner cannot take the line; the flood test's second case relies on
    // this.
    bool Log(int, int, const std::wstring&, const std::wstring&) override { return takesLines; }
    void Error(int, int code, const std::wstring&) override {
        std::lock_guard lock(mutex);
        errors.push_back(code);
    }
    void Disconnected(int id, int, const std::wstring&) override {
        // endings.Pass runs before the id is recorded, so a held connection is not yet in
        // DisconnectedCount.
        endings.Pass();
        std::lock_guard lock(mutex);
        disconnected.push_back(id);
    }
    int DirCreate(int, const std::wstring&, const std::wstring&, const SftpAttributes&, const AbortFlag&) override {
        return 0;
    }
    int DirRemove(int, const std::wstring&, const std::wstring&, const AbortFlag&) override { return 0; }
    int FileRemove(int, const std::wstring&, const std::wstring&, const AbortFlag&) override { return 0; }
    int FileRename(int, const std::wstring&, const std::wstring&, const std::wstring&, int,
                   const AbortFlag&) override {
        return 0;
    }
    int FileOpen(int, const std::wstring&, const std::wstring&, int, int, const SftpAttributes&, std::wstring&,
                 const AbortFlag&) override {
        return 0;
    }
    void FileClose(int, const std::wstring&, const std::wstring&, const std::wstring&) override {}
    std::shared_ptr<const sftp::HomeFolder> CurrentRootFolder() override {
        std::wstring why;
        return sftp::HomeFolder::Open(L"C:\\", why);
    }

    std::atomic<bool> refuseAll{false};
    std::atomic<bool> takesLines{true};
    Gate requests;  // in the connection request, where the program may be busy
    Gate endings;   // at the very end of a connection

    std::vector<int> Errors() {
        std::lock_guard lock(mutex);
        return errors;
    }
    void ClearErrors() {
        std::lock_guard lock(mutex);
        errors.clear();
    }
    size_t DisconnectedCount() {
        std::lock_guard lock(mutex);
        return disconnected.size();
    }

private:
    std::mutex mutex;
    std::vector<int> errors;
    std::vector<int> disconnected;
};

class SshServerTest : public ::testing::Test {
protected:
    // Kept in a static so the manager outlives every test; each test's settings find the
    // certificate by its subject.
    static void SetUpTestSuite() {
        static TipfCertMgr certificates;
        certificates.CreateCertificate(L"CN=Transport Test", 1);
    }
    SshServerSettings Settings() {
        SshServerSettings settings;
        // Port 0 lets the system pick a free port; tests read it back with Port().
        settings.port = 0;
        settings.certSubject = L"CN=Transport Test";
        return settings;
    }
    bool BannerArrives(int port) {
        RawClient client(port);
        // rfind from position 0 only matches at the start: true only when what arrives within 5 s
        // begins with SSH-2.0-.
        return client.Receive(5s, true).rfind("SSH-2.0-", 0) == 0;
    }
    RecordingEvents events;
};

}  // namespace

// The second server asks for the first one's actual port, so Start must throw with that number in
// the message and leave it not listening.
TEST_F(SshServerTest, APortInUseIsNamedInTheMessage) {
    SshServer first(events);
    first.Start(Settings());
    SshServerSettings same = Settings();
    same.port = first.Port();
    SshServer second(events);
    try {
        second.Start(same);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(std::to_wstring(same.port)), std::wstring::npos) << "message: " << e.what();
    }
    EXPECT_FALSE(second.Listening());
    first.Stop({});
}

// Each case breaks one setting so that no connection could work; Start must throw and leave the
// server not listening. 70000 is above the TCP maximum of 65535.
TEST_F(SshServerTest, SettingsNoConnectionCouldUseFailAtStart) {
    struct Case {
        const char* name;
        void (*change)(SshServerSettings&);
    } cases[] = {
        {"unknown certificate", [](SshServerSettings& s) { s.certSubject = L"CN=Nobody"; }},
        {"certificate in another store", [](SshServerSettings& s) { s.certStore = L"ROOT"; }},
        {"no known cipher", [](SshServerSettings& s) { s.encryptionAlgorithms = L"3des-ctr,rot13"; }},
        {"no known compression", [](SshServerSettings& s) { s.compressionAlgorithms = L"lzma"; }},
        {"no known auth method", [](SshServerSettings& s) { s.authMethods = L"hostbased"; }},
        {"port out of range", [](SshServerSettings& s) { s.port = 70000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SshServerSettings settings = Settings();
        c.change(settings);
        SshServer server(events);
        EXPECT_THROW(server.Start(settings), Exception);
        EXPECT_FALSE(server.Listening());
    }
}

// 3des-ctr, which with rot13 alone fails at start, is only dropped here because other listed
// ciphers are known.
TEST_F(SshServerTest, UnknownAlgorithmNamesAreDroppedNotFatal) {
    SshServerSettings settings = Settings();
    settings.encryptionAlgorithms =
        L"aes256-ctr,aes192-ctr,aes128-ctr,3des-ctr,aes256-gcm@openssh.com,aes128-gcm@openssh.com,"
        L"chacha20-poly1305@openssh.com";
    settings.compressionAlgorithms = L"none,zlib";
    SshServer server(events);
    server.Start(settings);
    EXPECT_TRUE(server.Listening());
    EXPECT_TRUE(BannerArrives(server.Port()));
    server.Stop({});
    EXPECT_FALSE(server.Listening());
}

// Each bad peer gets its own connection and must be closed within 10 s; afterwards a new client
// still gets the banner, and at least one error per bad peer is reported.
TEST_F(SshServerTest, GarbageIsCutOffAndOthersAreStillServed) {
    SshServer server(events);
    server.Start(Settings());
    const std::string garbage[] = {
        "GET / HTTP/1.1\r\nHost: x\r\n\r\n",                          // not SSH at all
        std::string(4000, 'A'),                                      // endless banner
        "SSH-2.0-probe\r\n" + std::string(64, '\xff') + std::string(2000, '\x01'),  // absurd packet length
        "SSH-1.5-ancient\r\n",                                       // unsupported version
    };
    for (const std::string& bytes : garbage) {
        RawClient client(server.Port());
        ASSERT_TRUE(client.Connected());
        client.Send(bytes);
        EXPECT_TRUE(client.ClosedByServer(10s));
    }
    EXPECT_TRUE(BannerArrives(server.Port()));
    server.Stop({});
    EXPECT_GE(events.Errors().size(), 4u);
}

// Neither peer logs in; both must be closed no sooner than 1 s, which leaves slack under the 1.5 s
// grace time, each with one SshErrorLoginTimeout.
TEST_F(SshServerTest, APeerThatNeverLogsInIsCutOffAfterTheLoginTime) {
    SshServerSettings settings = Settings();
    settings.loginGraceTime = 1500ms;
    SshServer server(events);
    server.Start(settings);
    RawClient silent(server.Port());
    RawClient bannerOnly(server.Port());
    bannerOnly.Send("SSH-2.0-lazy\r\n");
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(silent.ClosedByServer(10s));
    EXPECT_TRUE(bannerOnly.ClosedByServer(10s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
    auto errors = events.Errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), SshErrorLoginTimeout), 2);
    server.Stop({});
}

TEST_F(SshServerTest, ConnectionsBeyondTheLimitAreRefused) {
    struct Case {
        const char* name;
        void (*limit)(SshServerSettings&);
        bool anotherAddressServed;
    } cases[] = {
        {"all clients", [](SshServerSettings& s) { s.maxConnections = 2; }, false},
        {"one address", [](SshServerSettings& s) { s.maxConnectionsPerAddress = 2; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SshServerSettings settings = Settings();
        c.limit(settings);
        SshServer server(events);
        server.Start(settings);
        RawClient first(server.Port());
        RawClient second(server.Port());
        ASSERT_EQ(first.Receive(5s, true).rfind("SSH-2.0-", 0), 0u);
        ASSERT_EQ(second.Receive(5s, true).rfind("SSH-2.0-", 0), 0u);
        {
            RawClient third(server.Port());
            // third is destroyed at the end of this block, so elsewhere below meets the same two
            // live connections.
            EXPECT_TRUE(third.ClosedByServer(5s));
        }
        RawClient elsewhere(server.Port(), "127.0.0.2");
        if (c.anotherAddressServed) {
            EXPECT_EQ(elsewhere.Receive(5s, true).rfind("SSH-2.0-", 0), 0u);
        } else {
            EXPECT_TRUE(elsewhere.ClosedByServer(5s));
        }
        server.Stop({});
    }
}

// The connections of clients that gave up while the program was busy still
// wait for it, but no longer count for their address: the clients are served
// when they come back at once.
TEST_F(SshServerTest, ClientsThatLeftWhileTheProgramWasBusyAreServedAgain) {
    constexpr int kClients = 3;
    SshServerSettings settings = Settings();
    settings.maxConnectionsPerAddress = kClients;
    SshServer server(events);
    server.Start(settings);
    {
        // All three first connections stop inside ConnectionRequest until busy is destroyed.
        Gate::Hold busy(events.requests, kClients);
        {
            std::vector<std::unique_ptr<RawClient>> gaveUp;
            for (int i = 0; i < kClients; ++i) {
                gaveUp.push_back(std::make_unique<RawClient>(server.Port()));
            }
            // The clients hang up when this block ends, while their server-side connections are
            // still held in the gate.
            ASSERT_TRUE(events.requests.Holds(kClients, 10s));
        }
        // Three new clients arrive while three old connections are still held; with a per-address
        // limit of 3, they get the banner only if the abandoned ones no longer count.
        std::vector<std::unique_ptr<RawClient>> back;
        for (int i = 0; i < kClients; ++i) {
            back.push_back(std::make_unique<RawClient>(server.Port()));
        }
        for (auto& client : back) {
            EXPECT_EQ(client->Receive(5s, true).rfind("SSH-2.0-", 0), 0u);
        }
    }
    server.Stop({});
}

// A client closes its sessions and at once opens as many again, at its
// address's limit, while the old connections are still ending.
TEST_F(SshServerTest, SessionsClosedAndOpenedAgainAtOnceAreServed) {
    constexpr int kSessions = 3;
    SshServerSettings settings = Settings();
    settings.maxConnectionsPerAddress = kSessions;
    SshServer server(events);
    server.Start(settings);
    using Sessions = std::vector<std::unique_ptr<LibsshClient>>;
    auto sessionStarts = [&](Sessions& sessions) {
        sessions.push_back(std::make_unique<LibsshClient>(server.Port()));
        ssh_channel channel = sessions.back()->Channel();
        return channel != nullptr && ssh_channel_request_subsystem(channel, "sftp") == SSH_OK;
    };
    {
        // Every ending connection is held in Disconnected until this Hold ends, so the old
        // sessions are still ending while the new ones start.
        Gate::Hold ending(events.endings, kSessions);
        {
            Sessions first;
            for (int i = 0; i < kSessions; ++i) {
                ASSERT_TRUE(sessionStarts(first));
            }
        }
        // All three first sessions must be held in Disconnected before the new ones open.
        ASSERT_TRUE(events.endings.Holds(kSessions, 10s));
        Sessions again;
        for (int i = 0; i < kSessions; ++i) {
            EXPECT_TRUE(sessionStarts(again)) << "session " << i;
        }
    }
    server.Stop({});
}

TEST_F(SshServerTest, AFloodingClientIsCutOff) {
    struct Case {
        const char* name;
        bool ownerTakesLines;
        int requestsBeforeTheEnd;  // refused requests the connection survives
    } cases[] = {
        {"refused requests", true, 4},
        {"lines the owner cannot take", false, 0},
    };
    SshServer server(events);
    server.Start(Settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With takesLines false, Log refuses every line, and with 0 refused requests the first
        // exec already ends the connection.
        events.takesLines = c.ownerTakesLines;
        LibsshClient client(server.Port());
        ASSERT_NE(client.Channel(), nullptr);
        for (int i = 0; i < c.requestsBeforeTheEnd; ++i) {
            // Each refused exec returns SSH_ERROR and keeps the connection; the exec after the
            // fourth refusal must lead to exactly one SshErrorFlood.
            EXPECT_EQ(ssh_channel_request_exec(client.Channel(), "cmd /c dir"), SSH_ERROR) << "refused";
            EXPECT_TRUE(client.Connected());
        }
        ssh_channel_request_exec(client.Channel(), "cmd /c dir");
        EXPECT_TRUE(PumpUntil([&] { return events.Errors().size() == 1; }, 10s));
        EXPECT_EQ(events.Errors(), std::vector<int>{SshErrorFlood});
        // Cleared so that the next case, on the same server, starts counting errors from zero.
        events.ClearErrors();
    }
    server.Stop({});
}

// Six clients each wait after the banner; Stop must return within 5 s with no connection left,
// raise Disconnected six times, close every client and report no error.
TEST_F(SshServerTest, StopEndsEveryConnectionPromptly) {
    SshServer server(events);
    server.Start(Settings());
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 6; ++i) {
        clients.push_back(std::make_unique<RawClient>(server.Port()));
        clients.back()->Receive(5s, true);
    }
    clients[0]->Send("SSH-2.0-halfway\r\n");  // one is inside the key exchange
    auto start = std::chrono::steady_clock::now();
    server.Stop({});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_EQ(events.DisconnectedCount(), 6u);
    for (auto& client : clients) {
        EXPECT_TRUE(client->ClosedByServer(2s));
    }
    EXPECT_TRUE(events.Errors().empty()) << "a stop is not an error";
}

TEST_F(SshServerTest, EverySocketIsClosedExactlyOnce) {
    // The SSH library closes the socket it was given; closing that value again
    // may close another client's new connection.
    SocketLedger ledger;
    {
        SshServer server(events);
        server.Start(Settings());
        EXPECT_TRUE(SftpSessionStarts(server.Port())) << "a whole session, ended by the client";
        {
            RawClient leaves(server.Port());  // hangs up inside the key exchange
            leaves.Receive(5s, true);
            leaves.Send("SSH-2.0-leaving\r\n");
        }
        RawClient garbage(server.Port());
        garbage.Send("GET / HTTP/1.1\r\n\r\n");
        EXPECT_TRUE(garbage.ClosedByServer(10s));
        events.refuseAll = true;
        RawClient refused(server.Port());
        EXPECT_TRUE(refused.ClosedByServer(10s));
        events.refuseAll = false;
        RawClient stopped(server.Port());  // still connected when the server stops
        stopped.Receive(5s, true);
        // Waits until at least three earlier connections have fully ended before the stop.
        EXPECT_TRUE(PumpUntil([&] { return events.DisconnectedCount() >= 3; }, 10s));
        server.Stop({});
    }
    // Five accepts: the SFTP session, the leaver, the garbage peer, the refused peer and the one
    // still connected at the stop.
    EXPECT_EQ(ledger.AcceptedCount(), 5);
    std::string faults;
    for (const std::string& fault : ledger.Faults()) {
        faults += fault + "\n";
    }
    // Faults lists each socket not closed exactly once and each close or shutdown of a value that
    // was not open, one per line.
    EXPECT_TRUE(faults.empty()) << faults;
}

// ---- the component ------------------------------------------------------------

TEST(TipfSFTPServer, StartAndStopFollowTheDesignedContract) {
    static TipfCertMgr certificates;
    certificates.CreateCertificate(L"CN=Component Test", 7665602764LL);
    TipfSFTPServer server;
    // Defaults before any setting: port 22, password and publickey authentication, store MY, not
    // listening.
    EXPECT_EQ(server.LocalPort(), 22);
    EXPECT_EQ(server.DefaultAuthMethods(), L"password,publickey");
    EXPECT_EQ(server.SSHCertStore(), L"MY");
    EXPECT_FALSE(server.Listening());
    server.StopListening();  // not listening: nothing happens
    TempFolder home;
    server.SetRootDirectory(home.Path());
    // With a root directory but no certificate subject, StartListening throws.
    EXPECT_THROW(server.StartListening(), Exception) << "no certificate subject set";

    server.SetSSHCertSubject(L"CN=Component Test");
    server.SetLocalPort(0);
    std::vector<std::wstring> log;
    server.OnConnected = [&](TObject* sender, int id, int, const String&, int&, String&, String&, String&) {
        EXPECT_EQ(sender, &server);
        log.push_back(L"connected " + std::to_wstring(id));
    };
    server.OnDisconnected = [&](TObject*, int id, int, const String&) {
        log.push_back(L"disconnected " + std::to_wstring(id));
    };
    server.StartListening();
    EXPECT_TRUE(server.Listening());
    const int port = server.LocalPort();
    EXPECT_GT(port, 0);

    // A second component on the port in use must fail with that port in its message, as SshServer
    // does in the transport test.
    TipfSFTPServer other;
    other.SetSSHCertSubject(L"CN=Component Test");
    other.SetRootDirectory(home.Path());
    other.SetLocalPort(port);
    try {
        other.StartListening();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(std::to_wstring(port)), std::wstring::npos);
    }

    {
        RawClient client(port);
        // Waits up to 5 s for the connected event of the one client.
        EXPECT_TRUE(PumpUntil([&] { return !log.empty(); }, 5s));
        // Stopping with a client connected: its events still arrive, in order,
        // before StopListening returns.
        server.StopListening();
    }
    EXPECT_FALSE(server.Listening());
    // Ids start at 1 for the first connection, and both events arrive in this order.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"connected 1", L"disconnected 1"}));
}

// The home directory is opened as listening starts: one that cannot be
// stops the start with the folder and the reason, and nothing is logged. One
// handed over while listening that cannot be opened is said in the log, and
// requests then find nothing until another is given.
TEST(TipfSFTPServer, AHomeDirectoryThatCannotBeOpenedIsNamed) {
    static TipfCertMgr certificates;
    certificates.CreateCertificate(L"CN=Home Test", 3);
    TempFolder base;
    const std::wstring missing = base / L"missing";
    TipfSFTPServer server;
    server.SetSSHCertSubject(L"CN=Home Test");
    server.SetLocalPort(0);
    std::vector<std::wstring> log;
    server.OnLog = [&](TObject*, int id, int, const String& message, const String&) {
        log.push_back(std::to_wstring(id) + L" " + message);
    };
    server.SetRootDirectory(missing);
    try {
        server.StartListening();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The message names the missing folder in quotes.
        EXPECT_EQ(e.Message(), L"The home directory \"" + missing + L"\" does not exist.");
    }
    EXPECT_FALSE(server.Listening());
    // Waits 200 ms on a condition that never holds, giving any late log event time to arrive.
    PumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(log.empty());

    server.SetRootDirectory(base.Path());
    server.StartListening();
    ASSERT_TRUE(server.Listening());
    // Changing the root while listening does not throw; the failure arrives as a log line with id
    // 0, and the server keeps listening.
    server.SetRootDirectory(missing);
    EXPECT_TRUE(PumpUntil([&] { return !log.empty(); }, 5s));
    EXPECT_EQ(log, std::vector<std::wstring>{L"0 The home directory \"" + missing + L"\" does not exist."});
    EXPECT_TRUE(server.Listening());
    server.StopListening();
}

TEST(TipfSFTPServer, ABusyProgramDoesNotHoldNewClients) {
    static TipfCertMgr certificates;
    certificates.CreateCertificate(L"CN=Busy Test", 2);
    TipfSFTPServer server;
    server.SetSSHCertSubject(L"CN=Busy Test");
    TempFolder home;
    server.SetRootDirectory(home.Path());
    server.SetLocalPort(0);
    // Each connection event waits at most 1 s for an answer from the program.
    server.SetConnectionEventWait(1s);
    int requests = 0;
    bool slowConnected = false;
    std::vector<std::wstring> statuses;
    std::vector<int> errors;
    server.OnConnectionRequest = [&](TObject*, const String&, int, bool& accept) {
        ++requests;
        accept = true;
    };
    server.OnConnected = [&](TObject*, int, int, const String&, int&, String&, String&, String&) {
        // 3 s is longer than the 1 s wait, so this connection ends with SshErrorNoAnswer.
        if (slowConnected) Sleep(3000);  // a handler busy for longer than the wait
    };
    server.OnSSHStatus = [&](TObject*, int, const String& message) { statuses.push_back(message); };
    server.OnError = [&](TObject*, int, int code, const String&) { errors.push_back(code); };
    server.StartListening();
    auto bannerArrives = [&](RawClient& client) {
        std::string got;
        // Receives in 50 ms slices until a newline arrives or 10 s pass, then checks that the text
        // begins with SSH-2.0-.
        PumpUntil([&] { got += client.Receive(50ms, true); return got.find('\n') != std::string::npos; }, 10s);
        return got.rfind("SSH-2.0-", 0) == 0;
    };

    {
        // This thread (the UI thread) answers nothing: the client is refused.
        RawClient waiting(server.LocalPort());
        EXPECT_TRUE(waiting.ClosedByServer(10s));
    }
    PumpUntil([&] { return !statuses.empty(); }, 5s);
    EXPECT_EQ(requests, 0) << "a request given up on is never raised late";
    ASSERT_EQ(statuses.size(), 1u);
    // Exactly one status line, mentioning no answer, is raised for the refused client.
    EXPECT_NE(statuses[0].find(L"no answer"), std::wstring::npos);

    slowConnected = true;
    {
        RawClient slow(server.LocalPort());
        PumpUntil([&] { return !errors.empty(); }, 10s);
        EXPECT_TRUE(slow.ClosedByServer(5s));
    }
    // Only one error is reported for the slow connection, and no status or error comes from the
    // earlier one.
    EXPECT_EQ(errors, std::vector<int>{SshErrorNoAnswer});

    slowConnected = false;
    RawClient answered(server.LocalPort());
    // With slowConnected false again, the same server serves a new client.
    EXPECT_TRUE(bannerArrives(answered)) << "served again once the program answers";
    server.StopListening();
}
