#pragma once
// The root directory, opened once when it is given. Requests are resolved
// inside the folder behind the kept handle; a path that comes to name
// another folder later (renamed, removed, replaced by a link) is never
// followed.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sftpkit/sftp_win32.h"

namespace sftp {

class HomeFolder {
public:
    // Opens `dir`. A link or junction is followed only when the running
    // account, SYSTEM or Administrators own it. Null when it cannot serve,
    // with `why` naming the folder and the reason.
    static std::shared_ptr<const HomeFolder> Open(const std::wstring& dir, std::wstring& why);

    HANDLE Handle() const { return handle_.get(); }
    const std::wstring& Path() const { return path_; }            // "\\?\" form
    const std::wstring& FinalPath() const { return finalPath_; }  // links resolved, no trailing separator
    // `h`, opened by Path(), is the folder opened at first.
    bool IsThisFolder(HANDLE h) const;
    // The line that says the folder is no longer at its path. Given to the
    // first caller only, so it is said once.
    bool TakeGoneLine(std::wstring& line) const;

private:
    HomeFolder() = default;

    WinHandle handle_;
    std::wstring given_;
    std::wstring path_;
    std::wstring finalPath_;
    int64_t fileIndex_ = 0;
    mutable std::atomic<bool> goneSaid_{false};
};

// The owner of a link at a home directory's path, as a SID's bytes (empty
// when it cannot be read). A test may stand in for Windows here: Wine keeps
// no owner of a link apart from its target's.
using LinkOwnerFn = std::function<std::vector<BYTE>(HANDLE link)>;
void SetLinkOwnerQuery(LinkOwnerFn fn);

// The attributes of a home directory's path as opened without following it,
// `named` being that handle. A test may stand in for Windows here: Wine opens
// what a link leads to, so its handle never shows a link.
using NamedAttributesFn = std::function<DWORD(const std::wstring& path, HANDLE named)>;
void SetNamedAttributesQuery(NamedAttributesFn fn);

}  // namespace sftp
