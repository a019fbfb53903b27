// Which opens the main window lets through, seen from the client: a real
// SFTP session whose FileOpen events go to the window's handler, and what
// the client can then read from and write to a file on disk.
#include <gtest/gtest.h>

#include "server/appsettings.h"
#include "tests/server/serverfolder.h"
#include "tests/sftpkit_engine/engine_support.h"

namespace {

using namespace enginetest;

// Bit values of the SFTP open flags the test combines. The 0x40u used below is a bit outside
// these, and the expectations count it as neither a read nor a write.
constexpr uint32_t kRead = 0x01, kWrite = 0x02, kAppend = 0x04, kCreate = 0x08, kTruncate = 0x10,
                   kExclusive = 0x20;

class OpenRule : public EngineFixture {};

TEST_F(OpenRule, ReadingNeedsDownloadAndWritingNeedsUpload) {
    if (RanInChildProcess()) return;
    TForm1* form = CreateMainWindow();
    // Each FileOpen event is answered by calling the window's handler directly with user alice and
    // the event's path, access and flags. The status the handler leaves is the test's decision.
    sink.decide = [form](const Event& e) {
        if (e.kind != "FileOpen") return 0;
        int status = 0;
        String handle = e.handle;
        form->ipfSFTPServerFileOpen(form, 1, L"alice", e.path, e.access, e.flags, 1, 0, L"", L"", 0, 0, 0, 0, 0, 0,
                                    L"", handle, true, status);
        return status;
    };
    const std::string original = "original";
    for (uint32_t flags : {kRead, kWrite, kRead | kWrite, kRead | kCreate, kRead | kExclusive, kRead | 0x40u,
                           kWrite | kCreate | kTruncate, kAppend, kRead | kAppend, kRead | kWrite | kTruncate}) {
        bool reads = flags & kRead;
        // Create and truncate count as writes even without the write bit, but only write and
        // append let the test's one-byte write land.
        bool writes = flags & (kWrite | kAppend | kCreate | kTruncate);
        bool canPut = flags & (kWrite | kAppend);
        for (bool download : {false, true}) {
            for (bool upload : {false, true}) {
                SCOPED_TRACE("flags " + std::to_string(flags) + (download ? " download" : "") +
                             (upload ? " upload" : ""));
                AppSettings->SetAllowDownload(download);
                AppSettings->SetAllowUpload(upload);
                WriteFileBytes(InRoot(L"f.txt"), original);
                form->pMemoInfo->Lines()->Clear();
                // An open passes only when download is allowed for any read it asks and upload is
                // allowed for any write. For kRead|kCreate with download on and upload off, writes
                // is true, so the open is refused.
                bool allowed = (!reads || download) && (!writes || upload);

                Reply open = Call(Open(nextId++, "/f.txt", flags));
                std::string got;
                // Only an open answered with type 102 gets its read, write and close. A refused
                // open leaves got empty and the file untouched.
                if (open.type == 102) {
                    Reply read = Call(Read(nextId++, open.handle, 0, 100));
                    if (read.type == 103) got = read.data;
                    Call(Write(nextId++, open.handle, 0, "X"));
                    Call(Close(nextId++, open.handle));
                }
                EXPECT_EQ(open.type, allowed ? 102 : 101);
                bool truncated = allowed && (flags & kTruncate);
                EXPECT_EQ(got, allowed && reads && !truncated ? original : "");
                // Truncation empties the file first. The X then appends, fills an empty file or
                // overwrites byte 0, giving originalX, X or Xriginal.
                std::string after = truncated ? "" : original;
                if (allowed && canPut) {
                    if (flags & kAppend) {
                        after += "X";
                    } else if (after.empty()) {
                        after = "X";
                    } else {
                        after[0] = 'X';
                    }
                }
                EXPECT_EQ(ReadFileBytes(InRoot(L"f.txt")), after);

                std::vector<String> expected;
                // A passing open logs one line, which says "is uploading" whenever writes is set,
                // even if a read was also asked. Refused opens log nothing.
                if (allowed) expected.push_back(String(L"alice ") + (writes ? L"is uploading" : L"is downloading") + L" /f.txt");
                EXPECT_EQ(LogLines(*form), expected);
            }
        }
    }
    delete form;
}

}  // namespace
