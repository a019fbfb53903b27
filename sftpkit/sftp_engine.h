#pragma once
// SFTP version 3 protocol engine: request bytes in, reply bytes out.
// Every client path is resolved inside the sink's root directory; the
// operations that need permission ask the sink first. No threads, no
// sockets: the SSH transport feeds Consume() and sends what it appends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sftp {
class HomeFolder;
}

// Reply status codes (SSH_FX_*), the values the permission events return.
enum SftpStatus : int {
    SftpStatusOk = 0,
    SftpStatusEof = 1,
    SftpStatusNoSuchFile = 2,
    SftpStatusPermissionDenied = 3,
    SftpStatusFailure = 4,
    SftpStatusBadMessage = 5,
    SftpStatusOpUnsupported = 8,
};

// Client open flags (SSH_FXF_*), passed unchanged as FileOpen's `flags`.
enum SftpOpenFlags : int {
    SftpOpenRead = 0x01,
    SftpOpenWrite = 0x02,
    SftpOpenAppend = 0x04,
    SftpOpenCreate = 0x08,
    SftpOpenTruncate = 0x10,
    SftpOpenExclusive = 0x20,
};

// FileOpen's `desiredAccess`: the access the handle will have (ACE mask bits).
enum SftpDesiredAccess : int {
    SftpAccessReadData = 0x01,
    SftpAccessWriteData = 0x02,
    SftpAccessAppendData = 0x04,
};

// File type codes for events (SSH_FILEXFER_TYPE_*).
enum SftpFileType : int {
    SftpTypeRegular = 1,
    SftpTypeDirectory = 2,
    SftpTypeSymlink = 3,
    SftpTypeSpecial = 4,
    SftpTypeUnknown = 5,
};

// Attributes as the client sent them (version 3 layout).
struct SftpAttributes {
    enum : uint32_t {
        HasSize = 0x00000001,
        HasUidGid = 0x00000002,
        HasPermissions = 0x00000004,
        HasTimes = 0x00000008,
        HasExtended = 0x80000000,
    };
    uint32_t flags = 0;          // which of the fields below the client sent
    uint64_t size = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint32_t permissions = 0;    // POSIX mode, file type bits included
    uint32_t atime = 0;          // seconds since 1970
    uint32_t mtime = 0;
    std::vector<std::pair<std::string, std::string>> extended;

    // Type from the permission bits; SftpTypeUnknown when none were sent.
    int FileType() const;
};

// Called on the session's own thread, one call at a time.
struct SftpEventSink {
    virtual ~SftpEventSink() = default;
    // The root folder as its owner opened it, asked for every request that
    // names a path (requests on an open handle do not ask); null refuses
    // every such request.
    virtual std::shared_ptr<const sftp::HomeFolder> RootFolder() = 0;
    // The root's path no longer leads to the folder opened: `line` says so,
    // for the owner's log. Once per folder.
    virtual void RootFolderGone(const std::wstring& line) = 0;
    // Raised before the operation. Return SftpStatusOk to go ahead; anything
    // else stops the operation and becomes the reply status.
    // `path` is the client-visible path: starts with "/", separator "/".
    virtual int DirCreate(const std::wstring& path, const SftpAttributes& attrs) = 0;
    virtual int DirRemove(const std::wstring& path) = 0;
    virtual int FileRemove(const std::wstring& path) = 0;
    // `flags` is always 0: version 3 renames never overwrite.
    virtual int FileRename(const std::wstring& path, const std::wstring& newPath, int flags) = 0;
    // Once per OPEN of a file, before anything is created or truncated; `flags`
    // as the client sent them (SftpOpenFlags). `handle` holds the handle text
    // the reply will carry (and FileClose will name); changes are ignored.
    virtual int FileOpen(const std::wstring& path, int desiredAccess, int flags,
                         const SftpAttributes& attrs, std::wstring& handle) = 0;
    // The client closed a file handle (not raised for directories or at disconnect).
    virtual void FileClose(const std::wstring& path, const std::wstring& handle) = 0;
};

struct SftpLimits {
    uint32_t maxPacket = 256 * 1024;          // largest request accepted (length field)
    uint32_t maxReadWrite = 261120;           // longest READ reply / WRITE data
    uint32_t maxHandles = 256;                // open handles per session
    uint32_t maxCoalesce = 4 * 1024 * 1024;   // one ReadFile/WriteFile for pipelined requests
    // Furthest a WRITE may start past the end of the file: a write far beyond
    // it makes the file system allocate and zero-fill the whole gap.
    uint64_t maxWriteGap = 64 * 1024 * 1024;
    size_t outputHighWater = 4 * 1024 * 1024; // stop parsing while `out` holds this much
};

class SftpSession {  // one per SFTP channel; not thread-safe
public:
    explicit SftpSession(SftpEventSink& sink, SftpLimits limits = {});
    ~SftpSession();  // closes every open handle (no FileClose event)
    SftpSession(const SftpSession&) = delete;
    SftpSession& operator=(const SftpSession&) = delete;

    // Buffers `data`, handles every complete request and appends the replies
    // to `out`. Stops early once `out` reaches outputHighWater: then
    // WantsMoreInput() is false; flush `out` and call Consume(nullptr, 0, out).
    // Feed new data only while WantsMoreInput() is true (the buffer is not capped).
    // Returns false on a fatal protocol error: close the channel.
    bool Consume(const uint8_t* data, size_t len, std::vector<uint8_t>& out);
    // False while complete requests are still waiting in the buffer (true
    // again once Consume has returned false).
    bool WantsMoreInput() const;
    // Stop or disconnect: closes every open handle, no events.
    void CloseAllHandles();
    size_t OpenHandleCount() const;
    // Why the last Consume returned false (for the error/log line).
    const std::wstring& FatalReason() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
