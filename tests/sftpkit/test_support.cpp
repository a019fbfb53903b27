/*
 * Gives tests a one-call file write, a message loop for this thread that runs until a condition
 * holds, and a plain TCP client of a local server. RawClient connects in its constructor, and
 * every later call works on that one socket. Receive and ClosedByServer wait in 50 ms select
 * steps, so they return by their deadline even when nothing arrives.
 */
#include "tests/sftpkit/test_support.h"

#include <ws2tcpip.h>

#include <thread>

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file, so afterwards it holds exactly `bytes`.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The condition is checked before the clock, so a condition that already holds returns true even
// with a zero limit.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Sleeps until a message arrives or 10 ms pass, so the loop neither spins nor holds back
        // dispatch.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

RawClient::RawClient(int port, const char* from) {
    WSADATA wsa;
    // Matched by WSACleanup in the destructor; Winsock counts these calls, so several clients can
    // live at once.
    WSAStartup(MAKEWORD(2, 2), &wsa);
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (from != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        // Binding first picks the source address the server sees, such as 127.0.0.2.
        bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
}

RawClient::~RawClient() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    WSACleanup();
}

void RawClient::Send(const std::string& bytes) {
    send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
}

std::string RawClient::Receive(std::chrono::milliseconds limit, bool untilLineEnd) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        timeval wait{0, 50 * 1000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        char buffer[4096];
        int n = recv(socket_, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value is an error; either way, what arrived so
        // far is returned.
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
        // Bytes that follow the newline in the same chunk are kept in the result.
        if (untilLineEnd && got.find('\n') != std::string::npos) break;
    }
    return got;
}

bool RawClient::ClosedByServer(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        timeval wait{0, 50 * 1000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        char buffer[4096];
        int n = recv(socket_, buffer, sizeof buffer, 0);
        // Data that arrives is read and dropped; only a close or an error counts.
        if (n <= 0) return true;
    }
    return false;
}
