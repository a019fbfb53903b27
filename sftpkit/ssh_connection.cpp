#include "sftpkit/ssh_connection.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "framework/sysutils.h"
#include "sftpkit/home_folder.h"
#include "sftpkit/sftp_engine.h"
#include "sftpkit/ssh_certstore.h"
#include "sftpkit/ssh_errors.h"
#include "sftpkit/ssh_options.h"
#include "sftpkit/ssh_text.h"

namespace {

// The SFTP loop reads the channel in large chunks. The count asked of
// ssh_channel_read also sets the window the client may fill ahead of us:
// libssh tops the window up to it whenever it asks for more than the window
// and the buffered data hold, one WINDOW_ADJUST packet each time.
constexpr uint32_t kChannelWindow = 4 * 1024 * 1024;
// So we ask for the full window only once half of it has been used.
constexpr uint32_t kWindowRefill = kChannelWindow / 2;
// Replies go out in writes of at most this much (each one send), so the
// client can decrypt one while we encrypt the next: measured faster than a
// quarter or half of it, and than the client's whole window.
constexpr size_t kSendChunk = 1024 * 1024;
constexpr int kPollMilliseconds = 500;

// The SFTP session holds requests back once this much of its replies waits to
// be sent: producing a little, then sending it, keeps the client's window busy
// (half a megabyte measured faster on downloads than four). It holds two of
// the largest READ replies.
constexpr size_t kReplyBacklog = 512 * 1024;

// A send thread pays off while cores are idle. With many connections busy,
// their own threads already fill the cores and a hand-over only adds thread
// switches: eight downloads at once on eight cores were a fifth slower with
// a send thread each, one download a quarter faster with it.
class SendThreadSlot {
public:
    explicit SendThreadSlot(std::atomic<int>& inUse) : inUse_(inUse) {
        static const int limit = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() / 4));
        held_ = inUse_.fetch_add(1) < limit;
        if (!held_) {
            inUse_.fetch_sub(1);
        }
    }
    ~SendThreadSlot() {
        if (held_) {
            inUse_.fetch_sub(1);
        }
    }
    SendThreadSlot(const SendThreadSlot&) = delete;
    SendThreadSlot& operator=(const SendThreadSlot&) = delete;
    bool Held() const { return held_; }

private:
    std::atomic<int>& inUse_;
    bool held_ = false;
};

SftpLimits SessionLimits() {
    SftpLimits limits;
    limits.outputHighWater = std::max<size_t>(kReplyBacklog, 2 * size_t{limits.maxReadWrite});
    return limits;
}

// Refused channel requests (shell, exec, another subsystem...) a connection
// may send; one more and it is closed. Each is logged.
constexpr int kMaxRefusedRequests = 4;
// The longest piece of client text (a command, a subsystem name) in a line.
constexpr size_t kClientTextLength = 200;

const std::wstring kStopped = L"The server has stopped";
const std::wstring kClientLeft = L"The client closed the connection";

std::wstring Text(const char* text) {
    return text != nullptr ? WideFromUtf8(text) : std::wstring();
}

std::wstring ClientText(const char* text) {
    return LogSafeText(Text(text), kClientTextLength);
}

// Routes the SFTP engine's questions through the connection to its owner.
class ConnectionSink : public SftpEventSink {
public:
    explicit ConnectionSink(SshConnection& connection) : c_(connection) {}

    std::shared_ptr<const sftp::HomeFolder> RootFolder() override {
        return c_.HomeDir().empty() ? c_.Events().CurrentRootFolder() : c_.HomeFolder();
    }
    void RootFolderGone(const std::wstring& line) override { c_.Events().Log(0, 1, line, L"Home"); }
    int DirCreate(const std::wstring& path, const SftpAttributes& attrs) override {
        return c_.Events().DirCreate(c_.Id(), c_.User(), path, attrs, c_.AbortRequested());
    }
    int DirRemove(const std::wstring& path) override {
        return c_.Events().DirRemove(c_.Id(), c_.User(), path, c_.AbortRequested());
    }
    int FileRemove(const std::wstring& path) override {
        return c_.Events().FileRemove(c_.Id(), c_.User(), path, c_.AbortRequested());
    }
    int FileRename(const std::wstring& path, const std::wstring& newPath, int flags) override {
        return c_.Events().FileRename(c_.Id(), c_.User(), path, newPath, flags, c_.AbortRequested());
    }
    int FileOpen(const std::wstring& path, int desiredAccess, int flags, const SftpAttributes& attrs,
                 std::wstring& handle) override {
        return c_.Events().FileOpen(c_.Id(), c_.User(), path, desiredAccess, flags, attrs, handle,
                                    c_.AbortRequested());
    }
    void FileClose(const std::wstring& path, const std::wstring& handle) override {
        c_.Events().FileClose(c_.Id(), c_.User(), path, handle);
    }

private:
    SshConnection& c_;
};

}  // namespace

SshConnection::SshConnection(int id, SOCKET socket, std::wstring address, int port,
                             const SshServerSettings& settings, SshServerEvents& events,
                             std::atomic<int>& sendThreads)
    : id_(id),
      address_(std::move(address)),
      port_(port),
      settings_(settings),
      events_(events),
      sendThreads_(sendThreads),
      socket_(socket) {}

SshConnection::~SshConnection() {
    ReleaseSsh();
    CloseOwnSockets();
}

void SshConnection::Abort() {
    abort_ = true;
    // Wakes a thread blocked in the socket: every later read or write fails.
    std::lock_guard lock(socketMutex_);
    if (wakeSocket_ != INVALID_SOCKET) {
        shutdown(wakeSocket_, SD_BOTH);
    }
}

void SshConnection::Run() {
    // Requests and replies are small and many: never hold them back (Nagle).
    BOOL noDelay = TRUE;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    loginDeadline_ = std::chrono::steady_clock::now() + settings_.loginGraceTime;
    {
        WSAPROTOCOL_INFOW info{};
        std::lock_guard lock(socketMutex_);
        if (WSADuplicateSocketW(socket_, GetCurrentProcessId(), &info) == 0) {
            wakeSocket_ = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
        }
        if (abort_ && wakeSocket_ != INVALID_SOCKET) {
            shutdown(wakeSocket_, SD_BOTH);  // Abort() came before the duplicate
        }
    }

    eventDeadline_ = std::chrono::steady_clock::now() + settings_.connectionEventWait;
    std::optional<bool> accept = events_.ConnectionRequest(address_, port_, eventDeadline_, abort_);
    if (!accept || !*accept || abort_) {
        // Refused before it was a connection: no further events but why, when
        // the program did not answer.
        if (!accept && !abort_) {
            events_.SshStatus(id_, L"Refused the connection from " + address_ + L":" + std::to_wstring(port_) +
                                       L": no answer to the connection request in time");
        }
        CloseOwnSockets();
        finished_ = true;
        return;
    }
    Ending ending;
    try {
        ending = Serve();
    } catch (const Exception& e) {
        ending = Failure(SshErrorSetup, e.Message());
    } catch (const std::exception& e) {
        ending = Failure(SshErrorSetup, WideFromUtf8(e.what()));
    }
    ReleaseSsh();
    CloseOwnSockets();
    events_.Disconnected(id_, ending.statusCode, ending.description);
    finished_ = true;
}

bool SshConnection::ClientLeft() const {
    std::lock_guard lock(socketMutex_);
    if (wakeSocket_ == INVALID_SOCKET) {
        return socketsClosed_;
    }
    // Asked of the duplicate, which stays open after the SSH library has
    // closed the socket; it never waits.
    WSAPOLLFD poll{};
    poll.fd = wakeSocket_;
    poll.events = POLLRDNORM;
    return WSAPoll(&poll, 1, 0) > 0 && (poll.revents & (POLLHUP | POLLERR)) != 0;
}

void SshConnection::CloseOwnSockets() {
    std::lock_guard lock(socketMutex_);
    socketsClosed_ = true;
    if (socket_ != INVALID_SOCKET) {
        closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    if (wakeSocket_ != INVALID_SOCKET) {
        closesocket(wakeSocket_);
        wakeSocket_ = INVALID_SOCKET;
    }
}

SshConnection::Ending SshConnection::Failure(int code, const std::wstring& description) {
    if (abort_) {
        return {0, kStopped};  // errors caused by the stop itself are not news
    }
    events_.Error(id_, code, description);
    return {code, description};
}

std::wstring SshConnection::SshError() const {
    std::wstring text = session_ != nullptr ? Text(ssh_get_error(session_)) : std::wstring();
    return text.empty() ? L"the connection was lost" : text;
}

bool SshConnection::LoginTimeIsUp() const {
    return std::chrono::steady_clock::now() >= loginDeadline_;
}

SshConnection::Ending SshConnection::Serve() {
    std::optional<SshHostKeyChoice> answer = events_.Connected(id_, eventDeadline_, abort_);
    if (abort_) {
        return {0, kStopped};
    }
    if (!answer) {
        return Failure(SshErrorNoAnswer, L"No answer to the Connected event in time");
    }
    const SshHostKeyChoice& choice = *answer;
    std::optional<HostCertificate> certificate = CertStores::Find(choice.certStore, choice.certSubject);
    if (!certificate) {
        return Failure(SshErrorSetup, L"No certificate with the subject \"" + choice.certSubject +
                                          L"\" in the certificate store \"" + choice.certStore + L"\"");
    }
    ssh_key hostKey = nullptr;
    if (ssh_pki_import_privkey_base64(certificate->privateKey.c_str(), nullptr, nullptr, nullptr, &hostKey) !=
        SSH_OK) {
        return Failure(SshErrorSetup, L"The host key of \"" + choice.certSubject + L"\" cannot be loaded");
    }
    bind_ = ssh_bind_new();
    session_ = ssh_new();
    if (bind_ == nullptr || session_ == nullptr) {
        ssh_key_free(hostKey);
        return Failure(SshErrorSetup, L"Out of memory");
    }
    if (ssh_bind_options_set(bind_, SSH_BIND_OPTIONS_IMPORT_KEY, hostKey) != SSH_OK) {
        ssh_key_free(hostKey);
        return Failure(SshErrorSetup, L"The host key of \"" + choice.certSubject + L"\" cannot be used: " +
                                          Text(ssh_get_error(bind_)));
    }  // the bind owns the key now
    ApplyBindOptions(bind_, settings_);
    ApplySessionOptions(session_, settings_);
    const int accepted = ssh_bind_accept_fd(bind_, session_, socket_);
    if (ssh_get_fd(session_) == socket_) {
        std::lock_guard lock(socketMutex_);
        socket_ = INVALID_SOCKET;  // the session closes it from now on
    }
    if (accepted != SSH_OK) {
        return Failure(SshErrorSetup, Text(ssh_get_error(bind_)));
    }

    ssh_callbacks_init(&serverCallbacks_);
    serverCallbacks_.userdata = this;
    serverCallbacks_.auth_none_function = &SshConnection::OnAuthNone;
    serverCallbacks_.auth_password_function = &SshConnection::OnAuthPassword;
    serverCallbacks_.auth_pubkey_function = &SshConnection::OnAuthPublicKey;
    serverCallbacks_.channel_open_request_session_function = &SshConnection::OnChannelOpen;
    ssh_set_server_callbacks(session_, &serverCallbacks_);
    ssh_set_auth_methods(session_, AuthMethodBits(settings_.authMethods));

    Ending ending = KeyExchange();
    if (!ending.description.empty()) {
        return ending;
    }
    ending = Login();
    if (!ending.description.empty()) {
        return ending;
    }
    return RunSftp();
}

SshConnection::Ending SshConnection::KeyExchange() {
    int rc;
    while ((rc = ssh_handle_key_exchange(session_)) == SSH_AGAIN) {
        if (abort_) {
            return {0, kStopped};
        }
        if (LoginTimeIsUp()) {
            return Failure(SshErrorLoginTimeout, L"Login time exceeded during the key exchange");
        }
    }
    if (rc != SSH_OK) {
        return Failure(SshErrorKeyExchange, L"Key exchange failed: " + SshError());
    }
    Queued(events_.SshStatus(id_, L"Key exchange done: " + Text(ssh_get_kex_algo(session_)) + L", cipher " +
                                      Text(ssh_get_cipher_out(session_))));
    return {};
}

SshConnection::Ending SshConnection::Login() {
    event_ = ssh_event_new();
    if (event_ == nullptr || ssh_event_add_session(event_, session_) != SSH_OK) {
        return Failure(SshErrorSetup, L"Out of memory");
    }
    while (!sftpStarted_) {
        if (abort_) {
            return {0, kStopped};
        }
        if (authLimitHit_) {
            return Failure(SshErrorAuthLimit, L"Too many authentication attempts");
        }
        if (!flood_.empty()) {
            return Failure(SshErrorFlood, flood_);
        }
        if (LoginTimeIsUp()) {
            return Failure(SshErrorLoginTimeout, authenticated_ ? L"Login time exceeded: no SFTP session started"
                                                                : L"Login time exceeded: not authenticated");
        }
        if (ssh_event_dopoll(event_, kPollMilliseconds) == SSH_ERROR ||
            (ssh_get_status(session_) & (SSH_CLOSED | SSH_CLOSED_ERROR)) != 0) {
            if (abort_) {
                return {0, kStopped};
            }
            return authenticated_ ? Ending{0, kClientLeft}
                                  : Failure(SshErrorTransport, L"Connection lost before login: " + SshError());
        }
    }
    return {};
}

SshConnection::Ending SshConnection::RunSftp() {
    Queued(events_.SshStatus(id_, L"SFTP session started for " + user_));
    // Packets go to the socket from a thread of libssh's own, so the next
    // replies are read and encrypted while the last ones are being sent.
    // Without it (no slot, or it could not start) they are sent from here.
    SendThreadSlot slot(sendThreads_);
    if (slot.Held()) {
        ssh_set_send_thread(session_);
    }
    ConnectionSink sink(*this);
    SftpSession sftp(sink, SessionLimits());
    std::unique_ptr<uint8_t[]> input(new uint8_t[kChannelWindow]);
    readSinceRefill_ = kWindowRefill;  // the first read opens the whole window
    // Replies being sent (from `sent` on) and the next ones being built: the
    // next replies are built while the client's window is closed, so they
    // are ready the moment it opens again.
    std::vector<uint8_t> out;
    std::vector<uint8_t> next;
    size_t sent = 0;
    // Once all of `out` is sent, the replies built meanwhile are next.
    auto takeNextWhenSent = [&] {
        if (sent == out.size()) {
            out.clear();
            sent = 0;
            out.swap(next);
        }
    };
    Ending ending{0, kClientLeft};
    auto lost = [&] {
        if (!clientFinished_ && !abort_) {
            ending = Failure(SshErrorTransport, L"Connection lost: " + SshError());
        }
    };

    while (!abort_) {
        if (!flood_.empty()) {
            if (FlushOutput(out, sent)) {
                FlushOutput(next, 0);
            }
            ending = Failure(SshErrorFlood, flood_);
            break;
        }
        bool progress = false;
        // Send what the client's window takes; a write within the window
        // never waits for the client.
        if (sent < out.size()) {
            const uint32_t window = ssh_channel_window_size(channel_);
            if (window > 0) {
                const size_t n = std::min({out.size() - sent, size_t{window}, kSendChunk});
                const int written = ssh_channel_write(channel_, out.data() + sent, static_cast<uint32_t>(n));
                if (written < 0) {
                    lost();
                    break;
                }
                sent += static_cast<size_t>(written);
                progress = written > 0;
            }
        }
        takeNextWhenSent();
        // Build further replies, up to the backlog.
        bool ok = true;
        if (next.size() < kReplyBacklog) {
            if (!sftp.WantsMoreInput()) {
                ok = sftp.Consume(nullptr, 0, next);
                progress = true;
            } else if (out.empty() || ssh_channel_window_size(channel_) == 0) {
                // Nothing to send, or waiting for the window anyway: wait for
                // requests (or, with replies pending, for anything).
                const int timeout = progress ? 0 : kPollMilliseconds;
                int n = out.empty() ? ReadChannel(input.get(), timeout) : WaitForClient(input.get(), timeout);
                if (n < 0) {
                    lost();
                    break;
                }
                if (n > 0) {
                    ok = sftp.Consume(input.get(), static_cast<size_t>(n), next);
                }
                progress = true;
            }
        } else if (!progress) {
            // The backlog is full and the window closed: wait for the window.
            if (WaitForClient(nullptr, kPollMilliseconds) < 0) {
                lost();
                break;
            }
        }
        if (!ok) {
            if (FlushOutput(out, sent)) {
                FlushOutput(next, 0);
            }
            ending = Failure(SshErrorProtocol, L"SFTP protocol error: " + sftp.FatalReason());
            break;
        }
        takeNextWhenSent();
    }
    // Every file the client left open is closed here, on this thread.
    sftp.CloseAllHandles();
    if (abort_) {
        ending = {0, kStopped};
    }
    return ending;
}

int SshConnection::ReadChannel(uint8_t* buffer, int timeout) {
    const bool refill = readSinceRefill_ >= kWindowRefill;
    const uint32_t ask = refill ? kChannelWindow : kChannelWindow - readSinceRefill_;
    int n = ssh_channel_read_timeout(channel_, buffer, ask, 0, timeout);
    if (n < 0) {
        clientFinished_ = ssh_channel_is_closed(channel_) != 0;
        return -1;
    }
    if (refill) {
        readSinceRefill_ = 0;  // libssh sent the WINDOW_ADJUST before it waited
    }
    readSinceRefill_ += static_cast<uint32_t>(n);
    if (n == 0 && (ssh_channel_is_eof(channel_) || ssh_channel_is_closed(channel_))) {
        clientFinished_ = true;
        return -1;
    }
    return n;  // 0: nothing arrived in time
}

int SshConnection::WaitForClient(uint8_t* buffer, int timeout) {
    if (buffer != nullptr && ssh_channel_poll(channel_, 0) != 0) {
        return ReadChannel(buffer, 0);  // requests are here already (or the end)
    }
    // One wait for whatever comes first: requests or a larger window.
    if (ssh_event_dopoll(event_, timeout) == SSH_ERROR || !ssh_channel_is_open(channel_) ||
        ssh_channel_is_eof(channel_)) {
        clientFinished_ = ssh_channel_is_eof(channel_) || ssh_channel_is_closed(channel_);
        return -1;
    }
    return buffer != nullptr ? ReadChannel(buffer, 0) : 0;
}

bool SshConnection::FlushOutput(std::vector<uint8_t>& out, size_t sent) {
    while (sent < out.size()) {
        if (abort_) {
            return false;
        }
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(out.size() - sent, INT_MAX));
        int written = ssh_channel_write(channel_, out.data() + sent, chunk);
        if (written < 0) {
            return false;
        }
        // Zero or a part: the client's window is full; it resumes when the
        // client reads (we read nothing new meanwhile).
        sent += static_cast<size_t>(written);
    }
    out.clear();
    return true;
}

void SshConnection::ReleaseSsh() {
    if (channel_ != nullptr) {
        if (!abort_ && ssh_channel_is_open(channel_)) {
            ssh_channel_send_eof(channel_);
            ssh_channel_close(channel_);
        }
        if (clientFinished_ && !abort_ && event_ != nullptr) {
            // Like OpenSSH's server, let the client hang up first (briefly), so
            // it does not report the connection as closed by us.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!abort_ && std::chrono::steady_clock::now() < until &&
                   (ssh_get_status(session_) & (SSH_CLOSED | SSH_CLOSED_ERROR)) == 0) {
                if (ssh_event_dopoll(event_, 100) == SSH_ERROR) {
                    break;
                }
            }
        }
        ssh_channel_free(channel_);
        channel_ = nullptr;
    }
    if (event_ != nullptr) {
        if (session_ != nullptr) {
            ssh_event_remove_session(event_, session_);
        }
        ssh_event_free(event_);
        event_ = nullptr;
    }
    if (session_ != nullptr) {
        if (!abort_) {
            ssh_disconnect(session_);
        }
        ssh_free(session_);
        session_ = nullptr;
    }
    if (bind_ != nullptr) {
        ssh_bind_free(bind_);
        bind_ = nullptr;
    }
}

// ---- authentication --------------------------------------------------------

bool SshConnection::CountAuthRequest() {
    if (++authRequests_ > settings_.maxAuthRequests) {
        authLimitHit_ = true;
    }
    return !authLimitHit_ && !abort_;
}

int SshConnection::OnAuthNone(ssh_session, const char*, void* userdata) {
    auto* self = static_cast<SshConnection*>(userdata);
    self->CountAuthRequest();
    return SSH_AUTH_DENIED;  // the probe: libssh answers with the methods we offer
}

int SshConnection::OnAuthPassword(ssh_session, const char* user, const char* password, void* userdata) {
    auto* self = static_cast<SshConnection*>(userdata);
    if (!self->CountAuthRequest() || self->authenticated_) {
        return SSH_AUTH_DENIED;
    }
    SshAuthRequest request;
    request.user = Text(user);
    request.authMethod = L"password";
    request.authParam = Text(password);
    return self->Authenticate(std::move(request));
}

int SshConnection::OnAuthPublicKey(ssh_session, const char* user, ssh_key key, char state, void* userdata) {
    auto* self = static_cast<SshConnection*>(userdata);
    if (!self->CountAuthRequest() || self->authenticated_) {
        return SSH_AUTH_DENIED;
    }
    if (state == SSH_PUBLICKEY_STATE_NONE) {
        return SSH_AUTH_SUCCESS;  // "would this key do?": yes, a signature decides
    }
    if (state != SSH_PUBLICKEY_STATE_VALID) {
        self->Queued(
            self->events_.Log(self->id_, 1, L"Public key signature of " + ClientText(user) + L" is not valid", L"Auth"));
        return SSH_AUTH_DENIED;
    }
    SshAuthRequest request;
    request.user = Text(user);
    request.authMethod = L"publickey";
    char* blob = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &blob) == SSH_OK) {
        request.authParam = Text(blob);
        ssh_string_free_char(blob);
    }
    request.keyAlgorithm = Text(ssh_key_type_to_char(ssh_key_type(key)));
    return self->Authenticate(std::move(request));
}

int SshConnection::Authenticate(SshAuthRequest request) {
    request.connectionId = id_;
    request.service = L"ssh-connection";
    SshAuthAnswer answer = events_.UserAuthRequest(request, abort_);
    if (abort_ || !answer.accept) {
        int methods = AuthMethodBits(answer.availableMethods);
        ssh_set_auth_methods(session_, methods != 0 ? methods : AuthMethodBits(settings_.authMethods));
        return SSH_AUTH_DENIED;
    }
    if (answer.partialSuccess) {
        return SSH_AUTH_PARTIAL;
    }
    authenticated_ = true;
    user_ = request.user;
    homeDir_ = answer.homeDir;
    if (!homeDir_.empty()) {
        std::wstring why;
        homeFolder_ = sftp::HomeFolder::Open(homeDir_, why);
        if (!homeFolder_) Queued(events_.Log(id_, 1, why, L"Home"));
    }
    Queued(events_.SshStatus(id_, L"User " + user_ + L" logged in (" + request.authMethod + L")"));
    return SSH_AUTH_SUCCESS;
}

// ---- channel and subsystem -------------------------------------------------

ssh_channel SshConnection::OnChannelOpen(ssh_session session, void* userdata) {
    auto* self = static_cast<SshConnection*>(userdata);
    if (!self->authenticated_ || self->channel_ != nullptr) {
        self->RefuseRequest(L"a second session channel");
        return nullptr;
    }
    self->channel_ = ssh_channel_new(session);
    if (self->channel_ == nullptr) {
        return nullptr;
    }
    ssh_callbacks_init(&self->channelCallbacks_);
    self->channelCallbacks_.userdata = self;
    self->channelCallbacks_.channel_subsystem_request_function = &SshConnection::OnSubsystem;
    self->channelCallbacks_.channel_pty_request_function = &SshConnection::OnPty;
    self->channelCallbacks_.channel_shell_request_function = &SshConnection::OnShell;
    self->channelCallbacks_.channel_exec_request_function = &SshConnection::OnExec;
    ssh_set_channel_callbacks(self->channel_, &self->channelCallbacks_);
    return self->channel_;
}

int SshConnection::OnSubsystem(ssh_session, ssh_channel channel, const char* name, void* userdata) {
    auto* self = static_cast<SshConnection*>(userdata);
    std::string subsystem = name != nullptr ? name : "";
    if (subsystem != "sftp" || channel != self->channel_ || self->sftpStarted_) {
        self->RefuseRequest(L"the subsystem \"" + ClientText(name) + L"\"");
        return 1;
    }
    self->sftpStarted_ = true;
    return 0;
}

int SshConnection::OnPty(ssh_session, ssh_channel, const char*, int, int, int, int, void* userdata) {
    static_cast<SshConnection*>(userdata)->RefuseRequest(L"a terminal");
    return 1;
}

int SshConnection::OnShell(ssh_session, ssh_channel, void* userdata) {
    static_cast<SshConnection*>(userdata)->RefuseRequest(L"a shell");
    return 1;
}

int SshConnection::OnExec(ssh_session, ssh_channel, const char* command, void* userdata) {
    static_cast<SshConnection*>(userdata)->RefuseRequest(L"the command \"" + ClientText(command) + L"\"");
    return 1;
}

void SshConnection::RefuseRequest(const std::wstring& what) {
    if (++refusedRequests_ > kMaxRefusedRequests) {
        Flood(L"Too many refused requests");
        return;
    }
    Queued(events_.Log(id_, 1, L"Refused " + what + L": only SFTP is served", L"Request"));
}

void SshConnection::Queued(bool queued) {
    if (!queued) {
        Flood(L"Too many events wait for the program");
    }
}

void SshConnection::Flood(const std::wstring& reason) {
    if (flood_.empty()) {
        flood_ = reason;  // the connection's loop ends it
    }
}
