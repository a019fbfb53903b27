// OPEN, CLOSE, FSTAT, FSETSTAT, OPENDIR and READDIR.
#include <windows.h>

#include "sftpkit/sftp_protocol.h"
#include "sftpkit/sftp_session.h"
#include "sftpkit/sftp_status.h"

namespace sftp {

namespace {

// READDIR sends at most this many entries per reply. The lister kept in the handle is reused on
// each READDIR, so a later request goes on from it.
constexpr size_t kEntriesPerReaddir = 100;

// Tests the POSIX file-type bits of the permissions field: 0170000 masks the type and 0040000
// marks a directory. Example: 040755 & 0170000 gives 040000, a directory; 0100644 gives 0100000, a
// regular file.
bool IsDirectory(const SftpAttributes& a) { return (a.permissions & 0170000) == 0040000; }

}  // namespace

void Session::OnOpen(Request& r, Out& out) {
    PathResolver resolver = CurrentRoot();
    ResolvedPath path;
    int status = ReadPath(r.body, resolver, path);
    int flags = static_cast<int>(r.body.U32());
    SftpAttributes attrs = r.body.Attributes();
    // The path status is held rather than returned, so the flags and attributes are still read. A
    // truncated packet is therefore reported as a bad message ahead of any path error.
    if (r.body.failed()) return ReplyStatus(out, r.id, SftpStatusBadMessage);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);

    // Append counts as write access. A request with neither read nor write, or truncation without
    // write, is malformed. Example: Read|Truncate gives wantRead true and wantWrite false, so the
    // reply is BadMessage.
    bool wantRead = (flags & SftpOpenRead) != 0;
    bool wantWrite = (flags & (SftpOpenWrite | SftpOpenAppend)) != 0;
    if ((!wantRead && !wantWrite) || ((flags & SftpOpenTruncate) && !wantWrite)) {
        return ReplyStatus(out, r.id, SftpStatusBadMessage);
    }
    // The root itself can never be opened as a file.
    if (path.isRoot) return ReplyStatus(out, r.id, SftpStatusFailure);
    // Checked before anything is created, so a full table never leaves a new file behind.
    if (handles_.Full()) return ReplyStatus(out, r.id, SftpStatusFailure);

    // Look at what is there without creating or truncating anything.
    ParentFolder parent;
    // The parent folder is opened once and held. Every later open in this request is made relative
    // to that handle, not by path.
    status = resolver.OpenParent(path, parent);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    WinHandle probe;
    SftpAttributes existing;
    // Only attribute access is asked for. Whether this succeeds decides which case follows: an
    // existing file, a name to create, or a refusal.
    status = resolver.OpenInParent(parent, FILE_READ_ATTRIBUTES, 0, probe);
    bool exists = status == SftpStatusOk;
    if (exists) {
        status = QueryAttributes(probe.get(), existing);
        if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
        // A directory can never be opened as a file.
        if (IsDirectory(existing)) return ReplyStatus(out, r.id, SftpStatusFailure);
        // CREATE together with EXCLUSIVE fails on any name that already exists.
        if ((flags & SftpOpenCreate) && (flags & SftpOpenExclusive)) {
            return ReplyStatus(out, r.id, SftpStatusFailure);
        }
    } else if (status == SftpStatusNoSuchFile && (flags & SftpOpenCreate)) {
        // A name that exists but cannot be opened is a link to nowhere: creating
        // through it would create its target, wherever that is.
        if (GetFileAttributesW(path.fullPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return ReplyStatus(out, r.id, SftpStatusPermissionDenied);
        }
    } else {
        // Any other error, or a missing file without CREATE, is passed to the client as it is.
        return ReplyStatus(out, r.id, status);
    }
    // The attribute-only handle is released before the sink call and before the file is opened for
    // data.
    probe.Reset();

    // The sink gets the text the table will hand out next, widened byte by byte to UTF-16. OnClose
    // passes the stored text to FileClose for the same file.
    std::string text = handles_.NextText();
    std::wstring handleText(text.begin(), text.end());
    // WRITE and APPEND map to separate rights here. So APPEND alone reports append access to the
    // sink but not write-data access.
    int desired = (wantRead ? SftpAccessReadData : 0) | ((flags & SftpOpenWrite) ? SftpAccessWriteData : 0) |
                  ((flags & SftpOpenAppend) ? SftpAccessAppendData : 0);
    // The sink can refuse the open. Its status goes to the client before anything is created or
    // truncated.
    status = sink_.FileOpen(path.clientPath, desired, flags, attrs, handleText);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);

    // Inside the folder checked above, never through its path again. A new
    // name is made with FILE_CREATE, which follows no link; an existing file
    // is checked before it is emptied through the handle.
    ACCESS_MASK access = (wantRead ? GENERIC_READ : 0) | (wantWrite ? GENERIC_WRITE : 0);
    WinHandle file;
    if (exists) {
        status = resolver.OpenInParent(parent, access, FILE_NON_DIRECTORY_FILE, file);
        // Truncation is done only through the handle just opened, and only after that open has
        // succeeded.
        if (status == SftpStatusOk && (flags & SftpOpenTruncate)) status = TruncateByHandle(file.get());
    } else {
        // FILE_CREATE fails if the name has appeared since the probe, instead of opening whatever
        // now has it.
        status = OpenRelative(parent.handle.get(), parent.name, access, FILE_CREATE, FILE_NON_DIRECTORY_FILE, file);
    }
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);

    auto handle = std::make_unique<OpenHandle>();
    handle->kind = OpenHandle::Kind::File;
    handle->handle = std::move(file);
    handle->clientPath = path.clientPath;
    handle->openFlags = flags;
    handle->canRead = wantRead;
    handle->canWrite = wantWrite;
    handle->append = (flags & SftpOpenAppend) != 0;
    handle->written = !exists || (flags & SftpOpenTruncate);  // size and times changed: ask again on FSTAT
    // For a new file this is the default value, but written being true makes the first FSTAT query
    // the attributes afresh.
    handle->attrs = existing;
    // Only opens with write access are remembered, so that SETSTAT by path may later set times on
    // them.
    if (wantWrite) RememberWritten(path.clientPath);
    ReplyHandle(out, r.id, handles_.Add(std::move(handle)).text);
}

void Session::OnClose(Request& r, Out& out) {
    std::string_view text = r.body.String();
    if (r.body.failed()) return ReplyStatus(out, r.id, SftpStatusBadMessage);
    // Take removes the entry whether or not the close succeeds, so a failed close still frees the
    // slot.
    std::unique_ptr<OpenHandle> handle = handles_.Take(text);
    if (!handle) return ReplyStatus(out, r.id, SftpStatusFailure);
    bool closed = handle->handle.Close();
    // Only file handles raise a close event; directory handles close without one.
    if (handle->kind == OpenHandle::Kind::File) sink_.FileClose(handle->clientPath, handle->text);
    ReplyStatus(out, r.id, closed ? SftpStatusOk : SftpStatusFailure);
}

void Session::OnFstat(Request& r, Out& out) {
    std::string_view text = r.body.String();
    if (r.body.failed()) return ReplyStatus(out, r.id, SftpStatusBadMessage);
    OpenHandle* handle = handles_.Find(text);
    if (!handle) return ReplyStatus(out, r.id, SftpStatusFailure);
    // The attributes cached at open are reused. They are queried again only after a write,
    // truncation or time change, and then cached until the next one.
    if (handle->written) {
        int status = QueryAttributes(handle->handle.get(), handle->attrs);
        if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
        handle->written = false;
    }
    ReplyAttrs(out, r.id, handle->attrs);
}

void Session::OnFsetstat(Request& r, Out& out) {
    std::string_view text = r.body.String();
    SftpAttributes attrs = r.body.Attributes();
    if (r.body.failed()) return ReplyStatus(out, r.id, SftpStatusBadMessage);
    OpenHandle* handle = handles_.Find(text);
    if (!handle) return ReplyStatus(out, r.id, SftpStatusFailure);
    // A size change would bypass the permission events.
    if (attrs.flags & SftpAttributes::HasSize) return ReplyStatus(out, r.id, SftpStatusPermissionDenied);
    // Times only through a handle that was allowed to write; the rest is ignored.
    if (handle->kind != OpenHandle::Kind::File || !handle->canWrite) return ReplyStatus(out, r.id, SftpStatusOk);
    int status = ApplyTimes(handle->handle.get(), attrs);
    // Only a time change sets the mark, so the next FSTAT reads the new times.
    if (status == SftpStatusOk && (attrs.flags & SftpAttributes::HasTimes)) handle->written = true;
    ReplyStatus(out, r.id, status);
}

void Session::OnOpendir(Request& r, Out& out) {
    PathResolver resolver = CurrentRoot();
    ResolvedPath path;
    int status = ReadPath(r.body, resolver, path);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    // Checked before the directory is opened, so a full table fails without touching the file
    // system.
    if (handles_.Full()) return ReplyStatus(out, r.id, SftpStatusFailure);
    WinHandle dir;
    status = resolver.OpenChecked(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0, dir);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    auto handle = std::make_unique<OpenHandle>();
    // Queried through the opened handle, so the directory test applies to the object actually
    // held. A non-directory is refused before it enters the table.
    status = QueryAttributes(dir.get(), handle->attrs);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    if (!IsDirectory(handle->attrs)) return ReplyStatus(out, r.id, SftpStatusFailure);
    handle->kind = OpenHandle::Kind::Directory;
    handle->handle = std::move(dir);
    handle->clientPath = path.clientPath;
    ReplyHandle(out, r.id, handles_.Add(std::move(handle)).text);
}

void Session::OnReaddir(Request& r, Out& out) {
    std::string_view text = r.body.String();
    if (r.body.failed()) return ReplyStatus(out, r.id, SftpStatusBadMessage);
    OpenHandle* handle = handles_.Find(text);
    // A file handle given to READDIR is treated like an unknown handle.
    if (!handle || handle->kind != OpenHandle::Kind::Directory) return ReplyStatus(out, r.id, SftpStatusFailure);
    std::vector<DirEntry> entries;
    int status = handle->lister.Next(handle->handle.get(), kEntriesPerReaddir, entries);
    // Any non-OK status from the lister is sent in place of a NAME reply.
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    // One timestamp serves the whole batch, so every long name is formatted against the same
    // current time.
    uint32_t now = UnixNow();
    PacketWriter w(out, NameReply);
    w.U32(r.id);
    w.U32(static_cast<uint32_t>(entries.size()));
    for (const DirEntry& e : entries) {
        w.String(e.name);
        w.String(LongName(e, now));
        w.Attributes(e.attrs);
    }
}

}  // namespace sftp
