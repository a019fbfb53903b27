#pragma once
// An SFTP client on a thread of its own: it logs in to 127.0.0.1, opens a
// file for writing, writes bytes (each write answered before the next),
// leaves the file open and waits until the server ends its session. The
// server's events need the UI thread, so the caller keeps pumping messages
// while the client works.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class UploadingClient {
public:
    enum class State { Working, Sent, SessionEnded, Failed };

    UploadingClient(int port, std::string path, std::string bytes);
    ~UploadingClient();
    UploadingClient(const UploadingClient&) = delete;
    UploadingClient& operator=(const UploadingClient&) = delete;

    State GetState() const;
    std::string Error() const;
    // True when the server ends the session within the time.
    bool WaitForSessionEnd(std::chrono::milliseconds limit);

private:
    void Run();
    void Finish(State state, const std::string& error = {});

    int port_;
    std::string path_;
    std::string bytes_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Working;
    std::string error_;
    std::atomic<bool> quit_{false};
    std::thread thread_;
};
