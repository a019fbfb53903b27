#pragma once
// Open file and directory handles of one session, addressed by the handle
// text the client got from OPEN or OPENDIR.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "sftpkit/sftp_engine.h"
#include "sftpkit/sftp_listing.h"
#include "sftpkit/sftp_win32.h"

namespace sftp {

struct OpenHandle {
    enum class Kind { File, Directory };
    Kind kind = Kind::File;
    WinHandle handle;
    std::wstring clientPath;
    std::wstring text;           // the handle as the client sees it
    // Files
    int openFlags = 0;
    bool canRead = false;
    bool canWrite = false;
    bool append = false;
    bool written = false;        // cached attributes may be out of date
    uint64_t writtenEnd = 0;     // end of the last write through this handle
    SftpAttributes attrs;        // learned at open
    // Directories
    DirectoryLister lister;
};

class HandleTable {
public:
    explicit HandleTable(uint32_t maxHandles) : maxHandles_(maxHandles) {}
    bool Full() const { return handles_.size() >= maxHandles_; }
    size_t Count() const { return handles_.size(); }
    // The text the next Add will hand out.
    std::string NextText() const;
    OpenHandle& Add(std::unique_ptr<OpenHandle> handle);
    OpenHandle* Find(std::string_view text);
    // Takes the handle out of the table; null when unknown.
    std::unique_ptr<OpenHandle> Take(std::string_view text);
    void Clear() { handles_.clear(); }

private:
    uint32_t NextId() const;
    uint32_t maxHandles_;
    uint32_t lastId_ = 0;
    std::map<uint32_t, std::unique_ptr<OpenHandle>> handles_;
};

}  // namespace sftp
