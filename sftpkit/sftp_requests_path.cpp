// REALPATH, STAT/LSTAT, SETSTAT, MKDIR, RMDIR, REMOVE and RENAME.
#include <windows.h>

#include "sftpkit/sftp_listing.h"
#include "sftpkit/sftp_protocol.h"
#include "sftpkit/sftp_session.h"
#include "sftpkit/sftp_status.h"
#include "sftpkit/sftp_utf8.h"

namespace sftp {

namespace {

// Reads the basic attributes of the held object. Returns false both for a non-directory and when
// the query fails; in the second case isLink is left unchanged.
bool IsDirectory(HANDLE h, bool& isLink) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return false;
    isLink = (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Something, a dangling link too, already has the name in that folder.
bool NameTaken(const ParentFolder& parent) {
    WinHandle existing;
    int status = OpenRelative(parent.handle.get(), parent.name, FILE_READ_ATTRIBUTES, FILE_OPEN,
                              FILE_OPEN_REPARSE_POINT, existing);
    // FILE_OPEN_REPARSE_POINT finds a link without following it. Any result other than NoSuchFile,
    // access denied included, counts as taken.
    return status != SftpStatusNoSuchFile;
}

}  // namespace

void Session::OnRealpath(Request& r, Out& out) {
    PathResolver resolver = CurrentRoot();
    ResolvedPath path;
    int status = ReadPath(r.body, resolver, path);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    std::string name;
    // The resolver's client path is sent back as both the filename and the long name, with empty
    // attributes. There is exactly one entry.
    Utf16ToUtf8(path.clientPath, name);  // built from valid UTF-16: cannot fail
    PacketWriter w(out, NameReply);
    w.U32(r.id);
    w.U32(1);
    w.String(name);
    w.String(name);
    w.Attributes(SftpAttributes{});
}

void Session::OnStat(Request& r, Out& out) {
    PathResolver resolver = CurrentRoot();
    ResolvedPath path;
    int status = ReadPath(r.body, resolver, path);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    WinHandle h;
    // STAT and LSTAT both land here, and no reparse-point option is passed. So both report the
    // attributes of whatever OpenChecked reaches.
    status = resolver.OpenChecked(path, FILE_READ_ATTRIBUTES, 0, h);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    SftpAttributes attrs;
    status = QueryAttributes(h.get(), attrs);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    ReplyAttrs(out, r.id, attrs);
}

void Session::OnSetstat(Request& r, Out& out) {
    PathResolver resolver = CurrentRoot();
    ResolvedPath path;
    int status = ReadPath(r.body, resolver, path);
    SftpAttributes attrs = r.body.Attributes();
    if (r.body.failed()) return ReplyStatus(out, r.id, SftpStatusBadMessage);
    // As in OnOpen, a malformed packet is reported before any path error.
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    // A size change would bypass the permission events.
    if (attrs.flags & SftpAttributes::HasSize) return ReplyStatus(out, r.id, SftpStatusPermissionDenied);
    // Times only on what this session created or wrote; the rest is ignored.
    bool setTimes = (attrs.flags & SftpAttributes::HasTimes) && written_.count(path.clientPath) != 0;
    WinHandle h;
    // Without times to set, the open still checks that the path resolves and opens, so a missing
    // file gives its error.
    status = resolver.OpenChecked(path, setTimes ? FILE_WRITE_ATTRIBUTES : FILE_READ_ATTRIBUTES, 0, h);
    if (status == SftpStatusOk && setTimes) status = ApplyTimes(h.get(), attrs);
    ReplyStatus(out, r.id, status);
}

void Session::OnMkdir(Request& r, Out& out) {
    PathResolver resolver = CurrentRoot();
    ResolvedPath path;
    int status = ReadPath(r.body, resolver, path);
    SftpAttributes attrs = r.body.Attributes();
    if (r.body.failed()) return ReplyStatus(out, r.id, SftpStatusBadMessage);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    if (path.isRoot) return ReplyStatus(out, r.id, SftpStatusFailure);
    ParentFolder parent;
    status = resolver.OpenParent(path, parent);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    // Refuses any name already held by something before the sink is asked.
    if (NameTaken(parent)) return ReplyStatus(out, r.id, SftpStatusFailure);
    // The sink can veto the creation; its status then goes to the client.
    status = sink_.DirCreate(path.clientPath, attrs);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    // Made in the folder that was checked, wherever its path leads by now.
    WinHandle created;
    // FILE_CREATE still fails if the name appeared after NameTaken checked it. The created handle
    // only confirms the creation and is closed at the end of the function.
    status = OpenRelative(parent.handle.get(), parent.name, FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE,
                          created);
    // Remembered so that SETSTAT by path may later set the new folder's times.
    if (status == SftpStatusOk) RememberWritten(path.clientPath);
    ReplyStatus(out, r.id, status);
}

void Session::OnRmdir(Request& r, Out& out) {
    PathResolver resolver = CurrentRoot();
    ResolvedPath path;
    int status = ReadPath(r.body, resolver, path);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    if (path.isRoot) return ReplyStatus(out, r.id, SftpStatusPermissionDenied);
    // The link itself, not its target, is what a removal takes away.
    WinHandle dir;
    status = resolver.OpenChecked(path, DELETE | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                  FILE_OPEN_REPARSE_POINT, dir);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    // The opened object is compared with the root as well, not only the path's own flag.
    if (resolver.IsRoot(dir.get())) return ReplyStatus(out, r.id, SftpStatusPermissionDenied);
    bool isLink = false;
    // A non-directory and a failed attribute read both end here as Failure.
    if (!IsDirectory(dir.get(), isLink)) return ReplyStatus(out, r.id, SftpStatusFailure);
    // A directory link is removed without listing its target. A real directory is refused when
    // asking for a single entry returns OK.
    if (!isLink) {
        DirectoryLister lister;
        std::vector<DirEntry> first;
        if (lister.Next(dir.get(), 1, first) == SftpStatusOk) return ReplyStatus(out, r.id, SftpStatusFailure);
    }
    // The sink is asked only after every check has passed.
    status = sink_.DirRemove(path.clientPath);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    // Deleted through the held handle, so the object removed is the one checked. A failed close is
    // reported as Failure.
    status = DeleteByHandle(dir.get());
    if (status == SftpStatusOk && !dir.Close()) status = SftpStatusFailure;
    ReplyStatus(out, r.id, status);
}

void Session::OnRemove(Request& r, Out& out) {
    PathResolver resolver = CurrentRoot();
    ResolvedPath path;
    int status = ReadPath(r.body, resolver, path);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    if (path.isRoot) return ReplyStatus(out, r.id, SftpStatusPermissionDenied);
    WinHandle file;
    status = resolver.OpenChecked(path, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN_REPARSE_POINT, file);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    if (resolver.IsRoot(file.get())) return ReplyStatus(out, r.id, SftpStatusPermissionDenied);
    bool isLink = false;
    // A directory link may be removed here; a real directory is refused and must go through RMDIR.
    if (IsDirectory(file.get(), isLink) && !isLink) return ReplyStatus(out, r.id, SftpStatusFailure);
    status = sink_.FileRemove(path.clientPath);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    status = DeleteByHandle(file.get());
    if (status == SftpStatusOk && !file.Close()) status = SftpStatusFailure;
    // Forgotten whatever the delete status was.
    written_.erase(path.clientPath);
    ReplyStatus(out, r.id, status);
}

void Session::OnRename(Request& r, Out& out) {
    PathResolver resolver = CurrentRoot();
    ResolvedPath from;
    ResolvedPath to;
    int status = ReadPath(r.body, resolver, from);
    int toStatus = ReadPath(r.body, resolver, to);
    // Both paths are read before either status is used. A malformed packet wins, then the source's
    // error, then the target's.
    if (r.body.failed()) return ReplyStatus(out, r.id, SftpStatusBadMessage);
    if (status == SftpStatusOk) status = toStatus;
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    if (from.isRoot || to.isRoot) return ReplyStatus(out, r.id, SftpStatusPermissionDenied);

    WinHandle source;
    // The source is opened with FILE_OPEN_REPARSE_POINT, so a link is moved itself and not its
    // target.
    status = resolver.OpenChecked(from, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN_REPARSE_POINT, source);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    if (resolver.IsRoot(source.get())) return ReplyStatus(out, r.id, SftpStatusPermissionDenied);
    ParentFolder target;
    status = resolver.OpenParent(to, target);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    {
        // An existing target is never replaced; only a change of case of the same name passes.
        WinHandle existing;
        int targetStatus = OpenRelative(target.handle.get(), target.name, FILE_READ_ATTRIBUTES, FILE_OPEN,
                                        FILE_OPEN_REPARSE_POINT, existing);
        // SameFile lets through a rename where the target name opens the source itself, as when
        // only the case changes.
        if (targetStatus == SftpStatusOk && !SameFile(source.get(), existing.get())) {
            return ReplyStatus(out, r.id, SftpStatusFailure);
        }
        if (targetStatus != SftpStatusOk && targetStatus != SftpStatusNoSuchFile) {
            // Access denied on the target is reported as a plain failure.
            return ReplyStatus(out, r.id, targetStatus == SftpStatusPermissionDenied ? SftpStatusFailure
                                                                                     : targetStatus);
        }
    }
    // The sink is asked after the checks and before anything moves.
    status = sink_.FileRename(from.clientPath, to.clientPath, 0);
    if (status != SftpStatusOk) return ReplyStatus(out, r.id, status);
    // Windows moves the object behind the handle into the checked folder;
    // Wine renames by the paths recorded at their opening, so both must
    // still lead where they did at the check.
    if (!PathStillLeadsTo(from.fullPath, FILE_FLAG_OPEN_REPARSE_POINT, source.get()) ||
        !PathStillLeadsTo(target.path, 0, target.handle.get())) {
        return ReplyStatus(out, r.id, SftpStatusPermissionDenied);
    }
    // Moves the held source into the held target folder under the new name.
    status = RenameRelative(source.get(), target.handle.get(), target.name);
    // The written mark moves with the file only if the source had one. The new name stays unmarked
    // if RememberedPaths refuses it at its bounds.
    if (status == SftpStatusOk && written_.erase(from.clientPath)) RememberWritten(to.clientPath);
    ReplyStatus(out, r.id, status);
}

}  // namespace sftp
