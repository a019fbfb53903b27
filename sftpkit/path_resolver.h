#pragma once
// Keeps every client path inside the root directory: lexical rules on the
// client's path, then a check of each opened object's final path (links and
// junctions resolved) against the root's own final path.
#include <windows.h>

#include <string>
#include <string_view>

#include "sftpkit/sftp_win32.h"

namespace sftp {

struct ResolvedPath {
    std::wstring clientPath;  // "/" or "/a/b": what events and replies show
    std::wstring fullPath;    // Win32 path ("\\?\" form) inside the root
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
    // Opens the root to learn its final path; empty, relative or missing
    // roots leave RootStatus() non-zero and every request is refused.
    explicit PathResolver(const std::wstring& root);

    int RootStatus() const { return rootStatus_; }
    // Client path (absolute or relative to "/") to a path inside the root.
    int Resolve(std::wstring_view clientPath, ResolvedPath& out) const;
    // The object behind `h` is the root or lies below it.
    bool Contains(HANDLE h) const;
    bool IsRoot(HANDLE h) const;
    // Opens an existing object and refuses it when it lies outside the root.
    int OpenChecked(const ResolvedPath& path, DWORD access, DWORD flags, WinHandle& out) const;
    // The folder that would hold `path` exists and lies inside the root.
    int CheckParent(const ResolvedPath& path) const;
    int OpenParent(const ResolvedPath& path, ParentFolder& out) const;
    // Opens the existing name inside `parent` (links followed) and refuses
    // it when it lies outside the root. `options` as for OpenRelative.
    int OpenInParent(const ParentFolder& parent, ACCESS_MASK access, ULONG options, WinHandle& out) const;

private:
    int rootStatus_ = SftpStatusPermissionDenied;
    std::wstring rootPath_;   // "\\?\" form, no trailing separator unless a drive root
    std::wstring rootFinal_;  // final path, no trailing separator unless a drive root
};

}  // namespace sftp
