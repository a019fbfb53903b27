#pragma once
// The engine behind SftpSession: the packet loop, one handler per request
// type (each parses, acts and replies once) and the session's handles.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sftpkit/sftp_remembered_paths.h"
#include "sftpkit/path_resolver.h"
#include "sftpkit/sftp_engine.h"
#include "sftpkit/sftp_handles.h"
#include "sftpkit/sftp_wire.h"

namespace sftp {

class Session {
public:
    Session(SftpEventSink& sink, const SftpLimits& limits);
    ~Session();

    bool Consume(const uint8_t* data, size_t len, std::vector<uint8_t>& out);
    bool WantsMoreInput() const;
    void CloseAllHandles() { handles_.Clear(); }
    size_t OpenHandleCount() const { return handles_.Count(); }
    const std::wstring& FatalReason() const { return fatalReason_; }

private:
    struct Request {
        uint8_t type;
        uint32_t id;
        PacketReader body;
    };
    using Out = std::vector<uint8_t>;
    using Handler = void (Session::*)(Request&, Out&);
    static const std::array<Handler, 256>& Handlers();

    // Packet loop (sftp_session.cpp)
    size_t CompletePacketAt(size_t at) const;  // whole packet size incl. length, 0 if incomplete
    size_t HandleOne(Out& out);                // bytes used from the buffer
    void HandleInit(PacketReader& body, Out& out);
    void Fatal(std::wstring reason);

    // Replies
    static void ReplyStatus(Out& out, uint32_t id, int status);
    static void ReplyHandle(Out& out, uint32_t id, const std::wstring& text);
    static void ReplyAttrs(Out& out, uint32_t id, const SftpAttributes& attrs);

    // Reads a path field and resolves it inside the current root.
    int ReadPath(PacketReader& body, const PathResolver& resolver, ResolvedPath& out);
    PathResolver CurrentRoot();
    void RememberWritten(const std::wstring& clientPath);

    // Requests on paths (sftp_requests_path.cpp)
    void OnRealpath(Request& r, Out& out);
    void OnStat(Request& r, Out& out);
    void OnSetstat(Request& r, Out& out);
    void OnMkdir(Request& r, Out& out);
    void OnRmdir(Request& r, Out& out);
    void OnRemove(Request& r, Out& out);
    void OnRename(Request& r, Out& out);
    void OnExtended(Request& r, Out& out);
    void OnUnsupported(Request& r, Out& out);

    // Requests on handles (sftp_requests_handle.cpp)
    void OnOpen(Request& r, Out& out);
    void OnClose(Request& r, Out& out);
    void OnFstat(Request& r, Out& out);
    void OnFsetstat(Request& r, Out& out);
    void OnOpendir(Request& r, Out& out);
    void OnReaddir(Request& r, Out& out);

    // READ and WRITE, pipelined ones coalesced (sftp_transfer.cpp)
    size_t HandleTransfers(Out& out);

    SftpEventSink& sink_;
    SftpLimits limits_;
    HandleTable handles_;
    std::vector<uint8_t> in_;
    size_t pos_ = 0;
    bool initialized_ = false;
    bool fatal_ = false;
    std::wstring fatalReason_;
    std::vector<uint8_t> scratch_;
    // Paths this session created or opened for writing: only their times
    // may be set by path (a client preserving times after an upload).
    RememberedPaths written_;
};

}  // namespace sftp
