#include "tests/server/uploadingclient.h"

#include <fcntl.h>
#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <algorithm>
#include <memory>

namespace {

constexpr size_t kChunk = 32 * 1024;
constexpr int kReadWaitMs = 200;

struct SessionDeleter {
    void operator()(ssh_session session) const {
        ssh_disconnect(session);
        ssh_free(session);
    }
};
struct SftpDeleter {
    void operator()(sftp_session sftp) const { sftp_free(sftp); }
};
struct FileDeleter {
    void operator()(sftp_file file) const { sftp_close(file); }
};
using Session = std::unique_ptr<ssh_session_struct, SessionDeleter>;
using Sftp = std::unique_ptr<sftp_session_struct, SftpDeleter>;
using File = std::unique_ptr<sftp_file_struct, FileDeleter>;

}  // namespace

UploadingClient::UploadingClient(int port, std::string path, std::string bytes)
    : port_(port), path_(std::move(path)), bytes_(std::move(bytes)), thread_([this] { Run(); }) {}

UploadingClient::~UploadingClient() {
    quit_ = true;
    thread_.join();
}

UploadingClient::State UploadingClient::GetState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::string UploadingClient::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool UploadingClient::WaitForSessionEnd(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return state_ == State::SessionEnded; });
}

void UploadingClient::Finish(State state, const std::string& error) {
    std::lock_guard lock(mutex_);
    state_ = state;
    error_ = error;
    changed_.notify_all();
}

void UploadingClient::Run() {
    Session session(ssh_new());
    unsigned int port = static_cast<unsigned int>(port_);
    int no = 0;
    long timeoutSeconds = 60;  // no blocking call may outlive the test
    ssh_options_set(session.get(), SSH_OPTIONS_HOST, "127.0.0.1");
    ssh_options_set(session.get(), SSH_OPTIONS_PORT, &port);
    ssh_options_set(session.get(), SSH_OPTIONS_USER, "alice");
    ssh_options_set(session.get(), SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(session.get(), SSH_OPTIONS_TIMEOUT, &timeoutSeconds);
    if (ssh_connect(session.get()) != SSH_OK) return Finish(State::Failed, ssh_get_error(session.get()));
    if (ssh_userauth_password(session.get(), nullptr, "any password") != SSH_AUTH_SUCCESS)
        return Finish(State::Failed, "login refused");
    Sftp sftp(sftp_new(session.get()));
    if (!sftp || sftp_init(sftp.get()) != SSH_OK) return Finish(State::Failed, "no SFTP session");
    File file(sftp_open(sftp.get(), path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (!file) return Finish(State::Failed, "open refused");
    for (size_t done = 0; done < bytes_.size();) {
        size_t size = std::min(kChunk, bytes_.size() - done);
        if (sftp_write(file.get(), bytes_.data() + done, size) != static_cast<ssize_t>(size))
            return Finish(State::Failed, "write failed");
        done += size;
    }
    Finish(State::Sent);
    // The file stays open: only the server can end this session now.
    char buffer[256];
    while (!quit_) {
        int n = ssh_channel_read_timeout(sftp->channel, buffer, sizeof buffer, 0, kReadWaitMs);
        if (n == SSH_ERROR || ssh_channel_is_eof(sftp->channel) || ssh_channel_is_closed(sftp->channel) ||
            !ssh_is_connected(session.get())) {
            return Finish(State::SessionEnded);
        }
    }
}
