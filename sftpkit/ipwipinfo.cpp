/*
 * Reads the machine's adapters once, at construction, into a list of description and address
 * pairs, which the getters serve for the adapter chosen by SetAdapterIndex. ReadAdapters fills the
 * list from GetAdaptersAddresses while a WinsockScope keeps Winsock started. PreferredAddress
 * picks one address per adapter, and AddressText turns a socket address into text. Selected guards
 * every getter, so with no adapters or a bad index the caller gets an exception instead of a read
 * past the list.
 */
#include "sftpkit/ipwipinfo.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <memory>

namespace {

// Starts Winsock 2.2 for the object's lifetime. WSACleanup runs only when the start succeeded, so
// a failed WSAStartup is never balanced by a cleanup.
struct WinsockScope {
    WinsockScope() {
        WSADATA wsa{};
        started = WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
    }
    ~WinsockScope() {
        if (started) {
            WSACleanup();
        }
    }
    bool started = false;
};

// Text of an IPv4 or IPv6 address. It is empty for a null sockaddr and for any other family,
// because the buffer starts zeroed and nothing writes it.
String AddressText(const SOCKET_ADDRESS& address) {
    wchar_t text[INET6_ADDRSTRLEN] = {};
    const sockaddr* raw = address.lpSockaddr;
    if (raw == nullptr) {
        return {};
    }
    if (raw->sa_family == AF_INET) {
        auto* v4 = reinterpret_cast<const sockaddr_in*>(raw);
        InetNtopW(AF_INET, &v4->sin_addr, text, INET6_ADDRSTRLEN);
    } else if (raw->sa_family == AF_INET6) {
        auto* v6 = reinterpret_cast<const sockaddr_in6*>(raw);
        InetNtopW(AF_INET6, &v6->sin6_addr, text, INET6_ADDRSTRLEN);
    }
    return text;
}

// The first IPv4 address with text is returned at once. Otherwise the first address seen is kept,
// so an IPv6-only adapter yields its first IPv6 address.
String PreferredAddress(const IP_ADAPTER_ADDRESSES& adapter) {
    String any;
    for (auto* unicast = adapter.FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
        String text = AddressText(unicast->Address);
        if (unicast->Address.lpSockaddr->sa_family == AF_INET && !text.empty()) {
            return text;
        }
        if (any.empty()) {
            any = text;
        }
    }
    return any;
}

}  // namespace

TipwIPInfo::TipwIPInfo(TComponent* AOwner) : TComponent(AOwner) {
    WinsockScope winsock;  // for InetNtopW
    ReadAdapters();
}

void TipwIPInfo::ReadAdapters() {
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::unique_ptr<unsigned char[]> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // Each overflow reply sets size to what the call needs, so the next attempt allocates that
    // much. Retrying allows for adapters that appear between calls. An overflow that lasts all
    // four attempts reaches the throw below.
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer = std::make_unique<unsigned char[]>(size);
        result = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                      reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()), &size);
    }
    // No adapters is not an error: the list stays empty and AdapterCount() is 0.
    if (result == ERROR_NO_DATA) {
        return;
    }
    if (result != NO_ERROR) {
        throw Exception(L"The network adapters cannot be read (error " + std::to_wstring(result) + L").");
    }
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()); adapter != nullptr;
         adapter = adapter->Next) {
        adapters_.push_back({adapter->Description != nullptr ? adapter->Description : L"",
                             PreferredAddress(*adapter)});
    }
}

void TipwIPInfo::SetAdapterIndex(int index) {
    if (index < 0 || index >= AdapterCount()) {
        throw Exception(L"Adapter index " + std::to_wstring(index) + L" is out of range (" +
                        std::to_wstring(AdapterCount()) + L" adapters).");
    }
    index_ = index;
}

// index_ starts at 0, so with an empty list every getter throws here.
const TipwIPInfo::Adapter& TipwIPInfo::Selected() const {
    if (index_ < 0 || index_ >= AdapterCount()) {
        throw Exception(L"There is no network adapter to describe.");
    }
    return adapters_[static_cast<size_t>(index_)];
}

String TipwIPInfo::AdapterDescription() const {
    return Selected().description;
}

String TipwIPInfo::AdapterIPAddress() const {
    return Selected().address;
}
