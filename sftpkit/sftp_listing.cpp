/*
 * Reads directory entries in batches with GetFileInformationByHandleEx into a queue that Next
 * hands out in slices, and formats entries as ls-style long names. Fill restarts the enumeration
 * on its first call and continues it afterwards, so each DirectoryLister must stay with one
 * directory handle. LongName builds its date column with CivilFromDays and its mode column with
 * ModeString.
 */
#include "sftpkit/sftp_listing.h"

#include <cstdio>

#include "sftpkit/sftp_status.h"
#include "sftpkit/sftp_utf8.h"
#include "sftpkit/sftp_win32.h"

namespace sftp {

namespace {

constexpr size_t kListBufferSize = 64 * 1024;

std::string ModeString(uint32_t mode) {
    // Only directories get "d"; every other type, symlinks included, shows "-". Bit 8 (0400, owner
    // read) maps to rwx[0], so mode 0100644 gives "-rw-r--r--".
    std::string s = (mode & 0170000) == 0040000 ? "d" : "-";
    const char* rwx = "rwxrwxrwx";
    for (int bit = 8; bit >= 0; --bit) s.push_back((mode & (1u << bit)) ? rwx[8 - bit] : '-');
    return s;
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    // Shifts the count so that years start in March and a leap day falls at a year's end; an era
    // is 400 years of 146097 days. Example: days 0 gives era 4, doe 135080, yoe 369, doy 306 and
    // mp 10, hence day 1, month 1, year 1970.
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t doe = days - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

int DirectoryLister::Fill(HANDLE dir) {
    std::vector<uint8_t> buf(kListBufferSize);
    // The first call uses the restart class so the listing begins at the first entry; later calls
    // continue where the last one stopped.
    FILE_INFO_BY_HANDLE_CLASS cls = started_ ? FileIdBothDirectoryInfo : FileIdBothDirectoryRestartInfo;
    started_ = true;
    if (!GetFileInformationByHandleEx(dir, cls, buf.data(), static_cast<DWORD>(buf.size()))) {
        DWORD error = GetLastError();
        // The end of the enumeration marks the lister finished, so Next no longer calls Fill.
        if (error == ERROR_NO_MORE_FILES) {
            finished_ = true;
            return SftpStatusEof;
        }
        return StatusFromWin32(error);
    }
    size_t offset = 0;
    for (;;) {
        auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buf.data() + offset);
        std::wstring_view name(e->FileName, e->FileNameLength / sizeof(wchar_t));
        DirEntry entry;
        // Names that UTF-8 cannot carry could never be addressed by a client: leave them out.
        if (name != L"." && name != L".." && Utf16ToUtf8(name, entry.name)) {
            FILETIME access{e->LastAccessTime.LowPart, static_cast<DWORD>(e->LastAccessTime.HighPart)};
            FILETIME write{e->LastWriteTime.LowPart, static_cast<DWORD>(e->LastWriteTime.HighPart)};
            entry.attrs = AttributesFromInfo(e->FileAttributes, static_cast<uint64_t>(e->EndOfFile.QuadPart),
                                             access, write);
            pending_.push_back(std::move(entry));
        }
        // Entries chain by NextEntryOffset, and zero marks the last one. The offset check stops a
        // walk past the buffer.
        if (e->NextEntryOffset == 0) break;
        offset += e->NextEntryOffset;
        if (offset >= buf.size()) break;
    }
    return SftpStatusOk;
}

int DirectoryLister::Next(HANDLE dir, size_t maxEntries, std::vector<DirEntry>& out) {
    out.clear();
    // Fill can return Ok with nothing queued when every entry in a batch was skipped, so it
    // repeats until something is queued or the listing ends.
    while (pending_.empty() && !finished_) {
        int status = Fill(dir);
        if (status == SftpStatusEof) break;
        if (status != SftpStatusOk) return status;
    }
    // Eof when nothing is queued after filling, which includes a directory whose only entries were
    // "." and "..".
    if (pending_.empty()) return SftpStatusEof;
    while (!pending_.empty() && out.size() < maxEntries) {
        out.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
    return SftpStatusOk;
}

std::string LongName(const DirEntry& entry, uint32_t now) {
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const SftpAttributes& a = entry.attrs;
    int64_t mtime = a.mtime;
    int year, month, day;
    CivilFromDays(mtime / 86400, year, month, day);
    int secondsOfDay = static_cast<int>(mtime % 86400);
    // Like ls: clock time within the last six months, the year otherwise.
    constexpr int64_t kSixMonths = 182LL * 86400;
    // Recent means at most a day in the future and less than 182 days old. With now on day 200, an
    // mtime on day 100 shows its clock time and one on day 10 shows its year.
    bool recent = mtime <= int64_t{now} + 86400 && int64_t{now} - mtime < kSixMonths;
    char when[32];
    if (recent) {
        std::snprintf(when, sizeof when, "%s %2d %02d:%02d", kMonths[month - 1], day, secondsOfDay / 3600,
                      (secondsOfDay / 60) % 60);
    } else {
        std::snprintf(when, sizeof when, "%s %2d  %d", kMonths[month - 1], day, year);
    }
    char head[128];
    // Link count, owner and group are fixed values, and the size is right-aligned in 12 columns.
    std::snprintf(head, sizeof head, "%s %4d %-8s %-8s %12llu %s ", ModeString(a.permissions).c_str(), 1, "user",
                  "group", static_cast<unsigned long long>(a.size), when);
    return head + entry.name;
}

uint32_t UnixNow() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return UnixTimeFromFileTime(ft);
}

}  // namespace sftp
