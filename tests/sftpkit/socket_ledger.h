#pragma once
// Counts what this program does with its sockets while a SocketLedger lives:
// every socket made (accept, socket, WSASocketW) and every close and shutdown,
// by routing this program's imports of those calls through a counter. The
// SSH library is linked into the program, so its closes are counted too.
#include <winsock2.h>

#include <string>
#include <vector>

class SocketLedger {
public:
    SocketLedger();   // starts counting (one ledger at a time)
    ~SocketLedger();  // puts the real calls back
    SocketLedger(const SocketLedger&) = delete;
    SocketLedger& operator=(const SocketLedger&) = delete;

    // Sockets made while counting that were closed other than exactly once,
    // and closes or shutdowns of a value that was not an open socket at the
    // time (one line each, for the failure message).
    std::vector<std::string> Faults() const;
    int AcceptedCount() const;
};
