/*
 * Turns client paths into Win32 paths below a root folder and opens them so that they cannot lead
 * outside it. Resolve applies lexical rules only. OpenChecked, OpenParent and OpenInParent then
 * open the result relative to the root's kept handle, and Contains compares each opened object's
 * final path with the root's. Every entry point first checks rootStatus_, which is set once in the
 * constructor, so a root whose path no longer leads to its folder refuses all work. Work on a last
 * component goes through OpenParent first, then OpenInParent on the name.
 */
#include "sftpkit/path_resolver.h"

#include <array>
#include <vector>

#include "sftpkit/sftp_status.h"

namespace sftp {

namespace {

constexpr size_t kMaxNameLength = 255;
constexpr size_t kMaxFullPath = 32000;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Only ASCII letters are raised, which is all the device-name comparison needs.
wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }

// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (and the superscript digits Windows also
// maps), CONIN$, CONOUT$: reserved with any extension and in any case.
bool IsDeviceName(std::wstring_view name) {
    // Windows ignores the extension and trailing spaces of a device name, so "con .txt" reduces to
    // "CON" and is refused.
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    std::wstring upper;
    for (wchar_t c : base) upper.push_back(AsciiUpper(c));
    static constexpr std::array<std::wstring_view, 6> kFixed = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$",
                                                                L"CONOUT$"};
    for (auto fixed : kFixed) {
        if (upper == fixed) return true;
    }
    // Exactly one character may follow COM or LPT: "COM1" and "LPT0" match, "COM10" does not.
    if (upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT"))) {
        wchar_t d = upper[3];
        return (d >= L'0' && d <= L'9') || d == L'\u00B9' || d == L'\u00B2' || d == L'\u00B3';
    }
    return false;
}

}  // namespace

bool IsAcceptableName(std::wstring_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (wchar_t c : name) {
        // Control characters 0x00 to 0x1F and DEL are refused before the punctuation Windows
        // reserves.
        if (c < 0x20 || c == 0x7F) return false;
        switch (c) {
            case L'<': case L'>': case L':': case L'"': case L'|': case L'?': case L'*':
            case L'/': case L'\\':
                return false;
            default:
                break;
        }
    }
    // Windows drops a trailing dot or space when it opens a name, so "a." would reach "a"; such
    // names are refused instead.
    if (name.back() == L'.' || name.back() == L' ') return false;
    return !IsDeviceName(name);
}

PathResolver::PathResolver(std::shared_ptr<const HomeFolder> root) : root_(std::move(root)) {
    if (!root_) return;
    // The root's path is opened afresh and compared with the folder kept open. Only a match sets
    // rootStatus_ to Ok, so a failed open also leaves the default "no such file".
    WinHandle now(CreateFileW(root_->Path().c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (now && root_->IsThisFolder(now.get())) rootStatus_ = SftpStatusOk;
}

int PathResolver::Resolve(std::wstring_view clientPath, ResolvedPath& out) const {
    if (rootStatus_ != SftpStatusOk) return rootStatus_;
    // Two leading separators would name a UNC share.
    if (clientPath.size() >= 2 && IsSeparator(clientPath[0]) && IsSeparator(clientPath[1])) {
        return SftpStatusPermissionDenied;
    }
    std::vector<std::wstring_view> parts;
    size_t pos = 0;
    // Using <= sends the piece after the final separator through the loop too, even when it is
    // empty; pos = end + 1 then ends the loop. Example: "/a/./b/../c" gives the pieces "", "a",
    // ".", "b", "..", "c" and leaves parts as a, c.
    while (pos <= clientPath.size()) {
        size_t end = pos;
        while (end < clientPath.size() && !IsSeparator(clientPath[end])) ++end;
        std::wstring_view part = clientPath.substr(pos, end - pos);
        // Empty pieces come from leading, trailing or repeated separators and are skipped like
        // ".".
        if (part.empty() || part == L".") {
            // nothing
        } else if (part == L"..") {
            if (!parts.empty()) parts.pop_back();  // ".." stops at the root
        } else if (!IsAcceptableName(part)) {
            return SftpStatusPermissionDenied;
        } else {
            parts.push_back(part);
        }
        pos = end + 1;
    }

    out.clientPath.clear();
    out.inRoot.clear();
    // For parts a, c this builds clientPath "/a/c" and inRoot "a\\c". No parts leaves both empty,
    // and the root's clientPath becomes "/" below.
    for (auto part : parts) {
        out.clientPath.push_back(L'/');
        out.clientPath.append(part);
        if (!out.inRoot.empty()) out.inRoot.push_back(L'\\');
        out.inRoot.append(part);
    }
    out.fullPath = root_->Path();
    if (!out.fullPath.ends_with(L'\\')) out.fullPath.push_back(L'\\');
    out.fullPath.append(out.inRoot);
    if (out.clientPath.empty()) out.clientPath = L"/";
    // For the root, inRoot is empty, so the separator added two lines up is the last character
    // here.
    StripTrailingSeparator(out.fullPath);
    out.isRoot = parts.empty();
    // The limit is checked on the joined path, after ".." has removed its pieces.
    return out.fullPath.size() > kMaxFullPath ? SftpStatusPermissionDenied : SftpStatusOk;
}

bool PathResolver::Contains(HANDLE h) const {
    if (rootStatus_ != SftpStatusOk) return false;
    const std::wstring& rootFinal = root_->FinalPath();
    std::wstring final = FinalPathOf(h);
    if (final.size() < rootFinal.size()) return false;
    if (!EqualsNoCase(std::wstring_view(final).substr(0, rootFinal.size()), rootFinal)) return false;
    // The prefix must end at a separator. With root "C:\\data", both "C:\\data\\x" and "C:\\data"
    // pass, while "C:\\database" fails. A root that already ends in "\\", such as a drive root,
    // needs no further check.
    return final.size() == rootFinal.size() || rootFinal.ends_with(L'\\') || final[rootFinal.size()] == L'\\';
}

bool PathResolver::IsRoot(HANDLE h) const {
    std::wstring final = FinalPathOf(h);
    StripTrailingSeparator(final);
    return rootStatus_ == SftpStatusOk && EqualsNoCase(final, root_->FinalPath());
}

int PathResolver::OpenChecked(const ResolvedPath& path, DWORD access, ULONG options, WinHandle& out) const {
    // out is emptied first, so after any failure the caller holds no handle from an earlier call.
    out.Reset();
    if (rootStatus_ != SftpStatusOk) return rootStatus_;
    WinHandle h;
    if (path.isRoot) {
        // A name inside the folder cannot name the folder itself: its path
        // is opened again, and must still lead to it.
        DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
        if (options & FILE_OPEN_REPARSE_POINT) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
        h = WinHandle(CreateFileW(root_->Path().c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
        if (!h) return StatusFromWin32(GetLastError());
        if (!root_->IsThisFolder(h.get())) return SftpStatusNoSuchFile;
    } else {
        // Other paths are opened relative to the root's kept handle. They must then pass Contains,
        // which refuses a link or junction that leads outside.
        int status = OpenRelative(root_->Handle(), path.inRoot, access, FILE_OPEN, options, h);
        if (status != SftpStatusOk) return status;
        if (!Contains(h.get())) return SftpStatusPermissionDenied;
    }
    out = std::move(h);
    return SftpStatusOk;
}

int PathResolver::CheckParent(const ResolvedPath& path) const {
    ParentFolder parent;
    return OpenParent(path, parent);
}

int PathResolver::OpenParent(const ResolvedPath& path, ParentFolder& out) const {
    out.handle.Reset();
    if (rootStatus_ != SftpStatusOk) return rootStatus_;
    if (path.isRoot) return SftpStatusPermissionDenied;
    // fullPath always holds the separator joined in by Resolve, so cut is found. The text before
    // it is the folder and the text after it is the name.
    size_t cut = path.fullPath.find_last_of(L'\\');
    out.name = path.fullPath.substr(cut + 1);
    out.path = path.fullPath.substr(0, cut);
    // When the folder is a drive root the cut leaves "C:", which names the drive's current folder,
    // so the separator is put back.
    if (out.path.ends_with(L':')) out.path.push_back(L'\\');
    size_t inRootCut = path.inRoot.find_last_of(L'\\');
    if (inRootCut == std::wstring::npos) {
        // A name in the root itself: the folder kept open.
        HANDLE self = GetCurrentProcess();
        HANDLE copy = nullptr;
        // The duplicate gives ParentFolder its own handle to the root, so resetting out.handle
        // leaves root_->Handle() open.
        if (!DuplicateHandle(self, root_->Handle(), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            return StatusFromWin32(GetLastError());
        }
        out.handle = WinHandle(copy);
        return SftpStatusOk;
    }
    // Only fullPath and inRoot are set and isRoot stays false, so OpenChecked opens inRoot
    // relative to the root and checks it with Contains.
    ResolvedPath parent;
    parent.fullPath = out.path;
    parent.inRoot = path.inRoot.substr(0, inRootCut);
    WinHandle h;
    // Options 0 follows links in the parent's path, and Contains still refuses the result when it
    // lands outside.
    int status = OpenChecked(parent, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0, h);
    if (status != SftpStatusOk) return status;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(h.get(), FileBasicInfo, &basic, sizeof basic)) {
        return StatusFromWin32(GetLastError());
    }
    // A parent that resolves to a file cannot hold the name, so it is reported as missing.
    if (!(basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return SftpStatusNoSuchFile;
    out.handle = std::move(h);
    return SftpStatusOk;
}

int PathResolver::OpenInParent(const ParentFolder& parent, ACCESS_MASK access, ULONG options,
                               WinHandle& out) const {
    WinHandle h;
    int status = OpenRelative(parent.handle.get(), parent.name, access, FILE_OPEN, options, h);
    if (status != SftpStatusOk) return status;
    // A link as the last component is checked by where it leads. Wine records
    // the object's path as the folder's path at its opening plus the name, so
    // that path must still lead to the folder for the check to mean anything.
    if (!PathStillLeadsTo(parent.path, 0, parent.handle.get()) || !Contains(h.get())) {
        return SftpStatusPermissionDenied;
    }
    out = std::move(h);
    return SftpStatusOk;
}

}  // namespace sftp
