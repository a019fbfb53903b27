#pragma once
// Keeps every client path inside the root directory: lexical rules on the
// client's path, names opened inside the root folder kept open since it was
// given, then a check of each opened object's final path (links and
// junctions resolved) against the root's own final path.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "sftpkit/home_folder.h"
#include "sftpkit/sftp_win32.h"

namespace sftp {

struct ResolvedPath {
    std::wstring clientPath;  // "/" or "/a/b": what events and replies show
    std::wstring fullPath;    // Win32 path ("\\?\" form) inside the root
    std::wstring inRoot;      // "a\\b": the same path from the root folder; empty for the root
    bool isRoot = false;
};

// The folder that holds a path's last component, opened and checked to lie
// inside the root. Work on the name goes through this handle, so a folder
// swapped for a link after the check cannot lead it elsewhere.
struct ParentFolder {
    WinHandle handle;
    std::wstring path;  // the folder's Win32 path, as resolved
    std::wstring name;  // the last component
};

// True when `name` may be one component of a path below the root.
bool IsAcceptableName(std::wstring_view name);

class PathResolver {
public:
    // Checks that the root's path still leads to the folder opened when it
    // was given. No root, or one renamed, removed or replaced since, leaves
    // RootStatus() at "no such file" and every request is refused.
    explicit PathResolver(std::shared_ptr<const HomeFolder> root);

    int RootStatus() const { return rootStatus_; }
    // Client path (absolute or relative to "/") to a path inside the root.
    int Resolve(std::wstring_view clientPath, ResolvedPath& out) const;
    // The object behind `h` is the root or lies below it.
    bool Contains(HANDLE h) const;
    bool IsRoot(HANDLE h) const;
    // Opens an existing object and refuses it when it lies outside the root.
    // `options` as for OpenRelative (FILE_OPEN_REPARSE_POINT: a link itself).
    int OpenChecked(const ResolvedPath& path, DWORD access, ULONG options, WinHandle& out) const;
    // The folder that would hold `path` exists and lies inside the root.
    int CheckParent(const ResolvedPath& path) const;
    int OpenParent(const ResolvedPath& path, ParentFolder& out) const;
    // Opens the existing name inside `parent` (links followed) and refuses
    // it when it lies outside the root. `options` as for OpenRelative.
    int OpenInParent(const ParentFolder& parent, ACCESS_MASK access, ULONG options, WinHandle& out) const;

private:
    std::shared_ptr<const HomeFolder> root_;
    int rootStatus_ = SftpStatusNoSuchFile;
};

}  // namespace sftp
