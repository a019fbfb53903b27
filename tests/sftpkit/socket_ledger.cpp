/*
 * Counts socket creation and closing by patching the main program's import table entries for
 * ws2_32, so that accept, socket, WSASocketW, closesocket and shutdown pass through counting
 * wrappers. The constructor clears the shared ledger and swaps the imports, keeping each original
 * in its real pointer; the destructor swaps them back. Each created socket gets a row in made, and
 * openSockets maps each live value to its row so that a close can find it. Closes or shutdowns of
 * values not open are kept as strays, and Faults and AcceptedCount read all of this under one
 * mutex.
 */
#include "tests/sftpkit/socket_ledger.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace {

// One created socket: its value, the string literal naming the call that made it, and how many
// times it was closed.
struct Made {
    SOCKET value;
    const char* how;
    int closes = 0;
};

std::mutex ledgerMutex;
std::vector<Made> made;                // every socket made while counting
std::map<SOCKET, size_t> openSockets;  // value -> index in `made`
// Text of each close or shutdown of a value that was not open at that time.
std::vector<std::string> strays;

// Original addresses taken from the import slots; null when the program does not import that
// function, and again after Restore.
decltype(&accept) realAccept;
decltype(&socket) realSocket;
decltype(&WSASocketW) realWSASocketW;
decltype(&closesocket) realClose;
decltype(&shutdown) realShutdown;

void Record(SOCKET value, const char* how) {
    // Failed creations are not recorded.
    if (value == INVALID_SOCKET) {
        return;
    }
    std::lock_guard lock(ledgerMutex);
    // A reused value overwrites its map entry with the new row's index; the earlier socket keeps
    // its own row in made.
    openSockets[value] = made.size();
    made.push_back({value, how});
}

SOCKET WSAAPI CountedAccept(SOCKET s, sockaddr* address, int* length) {
    SOCKET result = realAccept(s, address, length);
    Record(result, "accepted");
    return result;
}

SOCKET WSAAPI CountedSocket(int family, int type, int protocol) {
    SOCKET result = realSocket(family, type, protocol);
    Record(result, "socket()");
    return result;
}

SOCKET WSAAPI CountedWSASocketW(int family, int type, int protocol, WSAPROTOCOL_INFOW* info, GROUP group,
                                DWORD flags) {
    SOCKET result = realWSASocketW(family, type, protocol, info, group, flags);
    Record(result, "WSASocketW()");
    return result;
}

int WSAAPI CountedClose(SOCKET s) {
    {
        // Before the real close: once closed, the value may be handed out again.
        std::lock_guard lock(ledgerMutex);
        auto it = openSockets.find(s);
        if (it != openSockets.end()) {
            // A second close of the same value no longer finds it here and becomes a stray, so the
            // row itself still shows one close.
            ++made[it->second].closes;
            openSockets.erase(it);
        } else {
            strays.push_back("closesocket of " + std::to_string(s) + ", which is not open");
        }
    }
    return realClose(s);
}

// Shutdown is only checked, not counted: the value stays open, so a later closesocket is still
// expected.
int WSAAPI CountedShutdown(SOCKET s, int how) {
    {
        std::lock_guard lock(ledgerMutex);
        if (openSockets.count(s) == 0) {
            strays.push_back("shutdown of " + std::to_string(s) + ", which is not open");
        }
    }
    return realShutdown(s, how);
}

// Swaps the program's import slot of ws2_32!`name` for `replacement`; returns
// the old one, or null when the program does not import it.
void* SwapImport(const char* name, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    void* previous = nullptr;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); d->Name != 0; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "ws2_32.dll") != 0) {
            continue;
        }
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) {
                continue;
            }
            DWORD protection = 0;
            // The import slot may be read-only; it is made writable for one pointer, and the old
            // protection is put back afterwards.
            VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &protection);
            previous = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(void*), protection, &protection);
        }
    }
    return previous;
}

template <typename F>
void Swap(F& real, const char* name, F counted) {
    real = reinterpret_cast<F>(SwapImport(name, reinterpret_cast<void*>(counted)));
}

template <typename F>
void Restore(F& real, const char* name) {
    // Does nothing when no swap was made, so an import the program lacks is left alone.
    if (real != nullptr) {
        SwapImport(name, reinterpret_cast<void*>(real));
        real = nullptr;
    }
}

}  // namespace

SocketLedger::SocketLedger() {
    {
        std::lock_guard lock(ledgerMutex);
        made.clear();
        openSockets.clear();
        strays.clear();
    }
    Swap(realAccept, "accept", &CountedAccept);
    Swap(realSocket, "socket", &CountedSocket);
    Swap(realWSASocketW, "WSASocketW", &CountedWSASocketW);
    Swap(realClose, "closesocket", &CountedClose);
    Swap(realShutdown, "shutdown", &CountedShutdown);
    // Only accept and closesocket are required; socket, WSASocketW and shutdown may be absent from
    // the imports.
    if (realAccept == nullptr || realClose == nullptr) {
        throw std::runtime_error("the program's socket calls cannot be counted");
    }
}

SocketLedger::~SocketLedger() {
    Restore(realAccept, "accept");
    Restore(realSocket, "socket");
    Restore(realWSASocketW, "WSASocketW");
    Restore(realClose, "closesocket");
    Restore(realShutdown, "shutdown");
}

std::vector<std::string> SocketLedger::Faults() const {
    std::lock_guard lock(ledgerMutex);
    std::vector<std::string> faults = strays;
    for (const Made& m : made) {
        // A row with closes other than 1 is reported; a repeated close of a value already shows up
        // as a stray line instead.
        if (m.closes != 1) {
            faults.push_back(std::string(m.how) + " socket " + std::to_string(m.value) + " closed " +
                             std::to_string(m.closes) + " times");
        }
    }
    return faults;
}

int SocketLedger::AcceptedCount() const {
    std::lock_guard lock(ledgerMutex);
    int count = 0;
    for (const Made& m : made) {
        // Counts the rows made by accept, compared by text because how holds one of the literals
        // passed to Record.
        count += std::strcmp(m.how, "accepted") == 0 ? 1 : 0;
    }
    return count;
}
