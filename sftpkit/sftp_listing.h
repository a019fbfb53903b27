#pragma once
// Directory listings: entries read from an opened directory handle, and the
// "ls -l" style long names OpenSSH's client prints.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sftpkit/sftp_engine.h"

namespace sftp {

struct DirEntry {
    std::string name;  // UTF-8
    SftpAttributes attrs;
};

class DirectoryLister {
public:
    // Up to `maxEntries` next entries; SftpStatusEof once all were given.
    int Next(HANDLE dir, size_t maxEntries, std::vector<DirEntry>& out);

private:
    int Fill(HANDLE dir);
    std::deque<DirEntry> pending_;
    bool started_ = false;
    bool finished_ = false;
};

// "-rw-r--r--    1 user     group        1234 Jan  2 03:04 name"; `now` in Unix seconds.
std::string LongName(const DirEntry& entry, uint32_t now);
uint32_t UnixNow();

}  // namespace sftp
