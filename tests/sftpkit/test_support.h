#pragma once
// Helpers for the kit's tests: a temporary folder, a raw TCP client and a
// message pump for the test thread (which plays the UI thread).
#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "tests/common/temp_folder.h"

void WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Dispatches this thread's messages until `done` is true or the time is up.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// A plain TCP client of 127.0.0.1, from `from` when given (another loopback address).
class RawClient {
public:
    explicit RawClient(int port, const char* from = nullptr);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    bool Connected() const { return socket_ != INVALID_SOCKET; }
    void Send(const std::string& bytes);
    // What arrives within the time (stops early at a line end when asked).
    std::string Receive(std::chrono::milliseconds limit, bool untilLineEnd);
    // True when the server closes the connection within the time.
    bool ClosedByServer(std::chrono::milliseconds limit);

private:
    SOCKET socket_ = INVALID_SOCKET;
};
