// Each request's main path and its errors, the permission events and what a
// refusal leaves on disk.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "engine_support.h"

using namespace enginetest;

namespace {

// SFTP version 3 request types, for requests built with PathRequest, HandleRequest or Packet
// directly.
enum : uint8_t {
    kLstat = 7, kFstat = 8, kOpendir = 11, kReaddir = 12, kRemove = 13, kRmdir = 15,
    kRealpath = 16, kStat = 17, kReadlink = 19, kSymlink = 20,
};
// SFTP version 3 open flags, combined as bits: kWrite | kCreat | kTrunc is 0x1A.
enum : uint32_t { kRead = 1, kWrite = 2, kAppend = 4, kCreat = 8, kTrunc = 0x10, kExcl = 0x20 };

using EngineTest = EngineFixture;

// A decide function that refuses every event; the engine must answer with this status and leave
// the disk as it was.
int Refuse(const Event&) { return SftpStatusPermissionDenied; }

TEST_F(EngineTest, VersionAdvertisesOnlyTheLimitsExtension) {
    // A fresh session with default limits that has not seen INIT yet, so this test sends its own,
    // offering version 6, and still gets 3 back.
    session = std::make_unique<SftpSession>(sink);
    Reply version = Call(Init(6));
    EXPECT_EQ(version.version, 3u);
    ASSERT_EQ(version.extensions.size(), 1u);
    EXPECT_EQ(version.extensions[0].first, "limits@openssh.com");

    Reply limits = Call(Extended(1, "limits@openssh.com"));
    ASSERT_EQ(limits.type, 201);
    EXPECT_EQ(limits.id, 1u);
    // In the limits extension's order: packet length, read length, write length, open handles.
    // 261120 is 262144 minus 1024.
    ASSERT_EQ(limits.numbers.size(), 4u);
    EXPECT_EQ(limits.numbers[0], 256u * 1024u);
    EXPECT_EQ(limits.numbers[1], 261120u);
    EXPECT_EQ(limits.numbers[2], 261120u);
    EXPECT_GE(limits.numbers[3], 200u);
}

TEST_F(EngineTest, UnsupportedRequestsAnswerWithTheirId) {
    // Each unsupported request must still echo its id, so the client can match the error to its
    // request.
    for (const char* name : {"posix-rename@openssh.com", "hardlink@openssh.com", "copy-data",
                                    "fsync@openssh.com", "statvfs@openssh.com"}) {
        Reply reply = Call(Extended(42, name));
        EXPECT_EQ(reply.id, 42u);
        EXPECT_EQ(reply.status, uint32_t(SftpStatusOpUnsupported)) << name;
    }
    EXPECT_EQ(StatusOf(PathRequest(kReadlink, 5, "/x")), uint32_t(SftpStatusOpUnsupported));
    // SYMLINK carries two path strings after the id.
    Reply symlink = Call(Packet(kSymlink).U32(6).Str("/a").Str("/b").Bytes());
    EXPECT_EQ(symlink.id, 6u);
    EXPECT_EQ(symlink.status, uint32_t(SftpStatusOpUnsupported));
    // Type 99 is no SFTP request, yet its id is still read and answered.
    Reply unknown = Call(Packet(99).U32(7).Str("whatever").Bytes());
    EXPECT_EQ(unknown.id, 7u);
    EXPECT_EQ(unknown.status, uint32_t(SftpStatusOpUnsupported));
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(EngineTest, RealpathAlwaysAnswersAnAbsolutePathInsideTheRoot) {
    // "." and "" give "/"; ".." climbs no higher than the root, so '..\..\x' gives "/x";
    // backslashes count as separators; repeated and trailing slashes vanish; and UTF-8 bytes pass
    // through unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {".", "/"}, {"", "/"}, {"/", "/"}, {"a/b/..", "/a"}, {"..\\..\\x", "/x"}, {"/a//b/", "/a/b"},
        {"\xC3\xBC" "ber", "/\xC3\xBC" "ber"},
    };
    for (const auto& [in, expected] : cases) {
        Reply reply = Call(PathRequest(kRealpath, 3, in));
        ASSERT_EQ(reply.type, 104) << in;
        ASSERT_EQ(reply.names.size(), 1u);
        EXPECT_EQ(reply.names[0].name, expected) << in;
    }
    // A drive path cannot be mapped into the root, so it is refused rather than resolved.
    EXPECT_EQ(StatusOf(PathRequest(kRealpath, 3, "C:\\Windows")), uint32_t(SftpStatusPermissionDenied));
}

TEST_F(EngineTest, StatReportsFilesAndFolders) {
    WriteFileBytes(InRoot(L"f.txt"), "12345");
    CreateDirectoryW(InRoot(L"d").c_str(), nullptr);
    // LSTAT and STAT must agree here, since nothing in this root is a link.
    for (uint8_t type : {kStat, kLstat}) {
        Reply file = Call(PathRequest(type, 1, "/f.txt"));
        ASSERT_EQ(file.type, 105);
        EXPECT_EQ(file.attrs.size, 5u);
        EXPECT_EQ(file.attrs.FileType(), SftpTypeRegular);
        // Only checks for a plausible Unix time in seconds, not an exact value.
        EXPECT_GT(file.attrs.mtime, 1000000000u);
        Reply dir = Call(PathRequest(type, 2, "/d"));
        EXPECT_EQ(dir.attrs.FileType(), SftpTypeDirectory);
        Reply root = Call(PathRequest(type, 3, "/"));
        EXPECT_EQ(root.attrs.FileType(), SftpTypeDirectory);
        EXPECT_EQ(StatusOf(PathRequest(type, 4, "/missing")), uint32_t(SftpStatusNoSuchFile));
        // The ".." stops at the root, so this looks for /outside/secret.txt inside the root, which
        // does not exist.
        EXPECT_EQ(StatusOf(PathRequest(type, 5, "/../outside/secret.txt")), uint32_t(SftpStatusNoSuchFile));
    }
}

TEST_F(EngineTest, DownloadRaisesOneOpenAndOneCloseEvent) {
    WriteFileBytes(InRoot(L"f.txt"), "hello world");
    Reply open = Call(Open(1, "/f.txt", kRead));
    ASSERT_EQ(open.type, 102);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].kind, "FileOpen");
    EXPECT_EQ(sink.events[0].path, L"/f.txt");
    // The event gets the raw SFTP flags, 1 for kRead, beside the access right derived from them.
    EXPECT_EQ(sink.events[0].flags, 1);
    EXPECT_EQ(sink.events[0].access, SftpAccessReadData);
    EXPECT_EQ(Utf8(sink.events[0].handle), open.handle);

    // "hello world" is 11 bytes: offset 6 returns the last five, and offset 11, the size, is end
    // of file.
    Reply data = Call(Read(2, open.handle, 6, 100));
    EXPECT_EQ(data.data, "world");
    EXPECT_EQ(StatusOf(Read(3, open.handle, 11, 100)), uint32_t(SftpStatusEof));
    Reply fstat = Call(HandleRequest(kFstat, 4, open.handle));
    EXPECT_EQ(fstat.attrs.size, 11u);
    EXPECT_EQ(StatusOf(Close(5, open.handle)), uint32_t(SftpStatusOk));
    ASSERT_EQ(EventKinds(), (std::vector<std::string>{"FileOpen", "FileClose"}));
    EXPECT_EQ(sink.events[1].path, L"/f.txt");
    EXPECT_EQ(Utf8(sink.events[1].handle), open.handle);
    // A second CLOSE of the same handle fails and raises no second event.
    EXPECT_EQ(StatusOf(Close(6, open.handle)), uint32_t(SftpStatusFailure));  // already closed
    EXPECT_EQ(sink.events.size(), 2u);
}

TEST_F(EngineTest, UploadCreatesNothingBeforeTheEventAllowsIt) {
    bool existedAtEvent = true;
    // Runs inside the event, so it sees whether the file existed before permission was given.
    sink.decide = [&](const Event&) {
        existedAtEvent = Exists(InRoot(L"new.txt"));
        return 0;
    };
    std::string h = OpenHandle("/new.txt", kWrite | kCreat | kTrunc);
    EXPECT_FALSE(existedAtEvent);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].flags, int(kWrite | kCreat | kTrunc));
    EXPECT_EQ(sink.events[0].access, SftpAccessWriteData);
    EXPECT_EQ(StatusOf(Write(2, h, 0, "abc")), uint32_t(SftpStatusOk));
    // Offsets are absolute: this write starts at byte 3, right after "abc", for six bytes in all.
    EXPECT_EQ(StatusOf(Write(3, h, 3, "def")), uint32_t(SftpStatusOk));
    EXPECT_EQ(Call(HandleRequest(kFstat, 4, h)).attrs.size, 6u);
    EXPECT_EQ(StatusOf(Close(5, h)), uint32_t(SftpStatusOk));
    EXPECT_EQ(ReadFileBytes(InRoot(L"new.txt")), "abcdef");
    EXPECT_EQ(EventKinds(), (std::vector<std::string>{"FileOpen", "FileClose"}));
}

TEST_F(EngineTest, RefusedOpensLeaveTheDiskUntouched) {
    WriteFileBytes(InRoot(L"old.txt"), "original");
    sink.decide = Refuse;
    const uint32_t flags[] = {kRead, kWrite | kCreat | kTrunc, kRead | kWrite, kWrite | kTrunc, kAppend | kCreat,
                              kWrite | kCreat | kExcl};
    for (uint32_t f : flags) {
        // On the existing file, CREAT with EXCL gives FAILURE instead of the sink's refusal, so
        // the name clash wins; every other flag set gets the refusal.
        EXPECT_EQ(StatusOf(Open(1, "/old.txt", f)),
                  uint32_t((f & kCreat) && (f & kExcl) ? SftpStatusFailure : SftpStatusPermissionDenied))
            << f;
        // kCreat is forced, so every flag set also tries to create a file, which the refusal must
        // prevent.
        EXPECT_EQ(StatusOf(Open(2, "/new.txt", f | kCreat)), uint32_t(SftpStatusPermissionDenied)) << f;
    }
    EXPECT_EQ(ReadFileBytes(InRoot(L"old.txt")), "original");
    EXPECT_FALSE(Exists(InRoot(L"new.txt")));
    EXPECT_EQ(session->OpenHandleCount(), 0u);
}

TEST_F(EngineTest, TheSinksStatusIsTheReply) {
    WriteFileBytes(InRoot(L"f.txt"), "x");
    // Any status the sink returns, not only PERMISSION_DENIED, reaches the client unchanged, and
    // the action is skipped.
    sink.decide = [](const Event&) { return SftpStatusFailure; };
    EXPECT_EQ(StatusOf(Open(1, "/f.txt", kRead)), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(PathRequest(kRemove, 2, "/f.txt")), uint32_t(SftpStatusFailure));
    EXPECT_TRUE(Exists(InRoot(L"f.txt")));
}

TEST_F(EngineTest, AHandleAllowsOnlyTheAccessItsFlagsAskedFor) {
    WriteFileBytes(InRoot(L"f.txt"), "content");
    std::string reader = OpenHandle("/f.txt", kRead);
    EXPECT_EQ(StatusOf(Write(1, reader, 0, "XX")), uint32_t(SftpStatusPermissionDenied));
    std::string writer = OpenHandle("/f.txt", kWrite);
    EXPECT_EQ(StatusOf(Read(2, writer, 0, 10)), uint32_t(SftpStatusPermissionDenied));
    std::string both = OpenHandle("/f.txt", kRead | kWrite);
    EXPECT_EQ(StatusOf(Write(3, both, 0, "C")), uint32_t(SftpStatusOk));
    // Writing "C" at offset 0 over "content" gives "Content", whose first three bytes read back as
    // "Con".
    EXPECT_EQ(Call(Read(4, both, 0, 3)).data, "Con");
    EXPECT_EQ(ReadFileBytes(InRoot(L"f.txt")), "Content");
    // Directory handles carry no file data.
    std::string dir = Call(PathRequest(kOpendir, 5, "/")).handle;
    EXPECT_EQ(StatusOf(Read(6, dir, 0, 10)), uint32_t(SftpStatusFailure));
    // "999" was never handed out, so it names no handle at all.
    EXPECT_EQ(StatusOf(Write(7, "999", 0, "x")), uint32_t(SftpStatusFailure));
}

TEST_F(EngineTest, OpenFailuresRaiseNoEvent) {
    WriteFileBytes(InRoot(L"f.txt"), "x");
    CreateDirectoryW(InRoot(L"d").c_str(), nullptr);
    // Each fails without asking the sink: missing files or parents, a name clash, folders opened
    // as files, flags without read or write as a bad message, a file used as a parent, a device
    // name, an alternate data stream and a drive path.
    const std::tuple<std::string, uint32_t, int> cases[] = {
        {"/missing.txt", kRead, SftpStatusNoSuchFile},
        {"/missing.txt", kWrite, SftpStatusNoSuchFile},
        {"/nodir/new.txt", kWrite | kCreat, SftpStatusNoSuchFile},
        {"/f.txt", kWrite | kCreat | kExcl, SftpStatusFailure},
        {"/d", kRead, SftpStatusFailure},
        {"/", kRead, SftpStatusFailure},
        {"/f.txt", 0, SftpStatusBadMessage},
        {"/f.txt", kCreat | kTrunc, SftpStatusBadMessage},
        {"/f.txt/x", kWrite | kCreat, SftpStatusNoSuchFile},
        {"/CON", kWrite | kCreat, SftpStatusPermissionDenied},
        {"/x.txt:stream", kWrite | kCreat, SftpStatusPermissionDenied},
        {"C:\\x.txt", kWrite | kCreat, SftpStatusPermissionDenied},
    };
    for (const auto& [path, flags, status] : cases) {
        EXPECT_EQ(StatusOf(Open(1, path, flags)), uint32_t(status)) << path << " flags " << flags;
    }
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(ReadFileBytes(InRoot(L"f.txt")), "x");
}

TEST_F(EngineTest, AppendWritesAtTheEndWhateverTheOffset) {
    WriteFileBytes(InRoot(L"log.txt"), "one,");
    std::string h = OpenHandle("/log.txt", kWrite | kAppend);
    EXPECT_EQ(sink.events[0].access, SftpAccessWriteData | SftpAccessAppendData);
    // Both writes go in one Send and both give offset 0; append mode puts each at the current end,
    // giving one,two,three.
    auto replies = Send(Concat({Write(1, h, 0, "two,"), Write(2, h, 0, "three")}));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].status, 0u);
    EXPECT_EQ(replies[1].status, 0u);
    EXPECT_EQ(StatusOf(Close(3, h)), 0u);
    EXPECT_EQ(ReadFileBytes(InRoot(L"log.txt")), "one,two,three");
}

TEST_F(EngineTest, TruncateEmptiesAnExistingFileOnlyWhenAllowed) {
    WriteFileBytes(InRoot(L"f.txt"), "long old content");
    std::string h = OpenHandle("/f.txt", kWrite | kCreat | kTrunc);
    // The size is 0 right after the open, so truncation happens at open time, not on the first
    // write.
    EXPECT_EQ(Call(HandleRequest(kFstat, 1, h)).attrs.size, 0u);
    EXPECT_EQ(StatusOf(Write(2, h, 0, "new")), 0u);
    EXPECT_EQ(StatusOf(Close(3, h)), 0u);
    EXPECT_EQ(ReadFileBytes(InRoot(L"f.txt")), "new");
}

TEST_F(EngineTest, SizeChangesAreRefusedAndTimesOnlyOnWhatThisSessionWrote) {
    WriteFileBytes(InRoot(L"theirs.txt"), "theirs");
    SftpAttributes size;
    size.flags = SftpAttributes::HasSize;
    size.size = 1;
    // Size changes are refused by path and below by handle, even on a file this session created.
    EXPECT_EQ(StatusOf(Setstat(1, "/theirs.txt", size)), uint32_t(SftpStatusPermissionDenied));
    std::string h = OpenHandle("/mine.txt", kWrite | kCreat);
    EXPECT_EQ(StatusOf(Write(2, h, 0, "mine")), 0u);
    EXPECT_EQ(StatusOf(Fsetstat(3, h, size)), uint32_t(SftpStatusPermissionDenied));

    SftpAttributes times;
    // Permissions and owner are sent along with the times, and the reply is still OK.
    times.flags = SftpAttributes::HasTimes | SftpAttributes::HasPermissions | SftpAttributes::HasUidGid;
    times.atime = 1500000000;
    times.mtime = 1500000000;
    times.permissions = 0100600;
    EXPECT_EQ(StatusOf(Fsetstat(4, h, times)), 0u);
    EXPECT_EQ(Call(HandleRequest(kFstat, 5, h)).attrs.mtime, 1500000000u);
    EXPECT_EQ(StatusOf(Close(6, h)), 0u);
    times.mtime = 1600000000;
    EXPECT_EQ(StatusOf(Setstat(7, "/mine.txt", times)), 0u);
    EXPECT_EQ(Call(PathRequest(kStat, 8, "/mine.txt")).attrs.mtime, 1600000000u);
    // Someone else's file: accepted, left alone.
    uint32_t before = Call(PathRequest(kStat, 9, "/theirs.txt")).attrs.mtime;
    EXPECT_EQ(StatusOf(Setstat(10, "/theirs.txt", times)), 0u);
    EXPECT_EQ(Call(PathRequest(kStat, 11, "/theirs.txt")).attrs.mtime, before);
    EXPECT_EQ(ReadFileBytes(InRoot(L"theirs.txt")), "theirs");
    EXPECT_EQ(ReadFileBytes(InRoot(L"mine.txt")), "mine");
    // A missing path still fails, even though times on other files are silently ignored.
    EXPECT_EQ(StatusOf(Setstat(12, "/missing", times)), uint32_t(SftpStatusNoSuchFile));
}

TEST_F(EngineTest, MkdirAsksFirstAndRefusesExistingNames) {
    bool existedAtEvent = true;
    sink.decide = [&](const Event&) {
        existedAtEvent = Exists(InRoot(L"new"));
        return 0;
    };
    SftpAttributes mode;
    mode.flags = SftpAttributes::HasPermissions;
    mode.permissions = 0755;
    EXPECT_EQ(StatusOf(Mkdir(1, "/new", mode)), 0u);
    EXPECT_FALSE(existedAtEvent);
    EXPECT_TRUE(IsDir(InRoot(L"new")));
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].kind, "DirCreate");
    EXPECT_EQ(sink.events[0].path, L"/new");
    // The requested mode reaches the event as sent.
    EXPECT_EQ(sink.events[0].attrs.permissions, 0755u);

    EXPECT_EQ(StatusOf(Mkdir(2, "/new")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(Mkdir(3, "/")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(Mkdir(4, "/no/such/parent")), uint32_t(SftpStatusNoSuchFile));
    // A name ending in a dot is refused.
    EXPECT_EQ(StatusOf(Mkdir(5, "/bad.")), uint32_t(SftpStatusPermissionDenied));
    // None of the failed MKDIRs raised an event.
    EXPECT_EQ(sink.events.size(), 1u);

    sink.decide = Refuse;
    EXPECT_EQ(StatusOf(Mkdir(6, "/refused")), uint32_t(SftpStatusPermissionDenied));
    EXPECT_FALSE(Exists(InRoot(L"refused")));
}

TEST_F(EngineTest, RmdirRemovesEmptyFoldersOnlyAndNeverTheRoot) {
    CreateDirectoryW(InRoot(L"empty").c_str(), nullptr);
    CreateDirectoryW(InRoot(L"full").c_str(), nullptr);
    WriteFileBytes(InRoot(L"full\\f"), "x");
    WriteFileBytes(InRoot(L"file"), "x");
    EXPECT_EQ(StatusOf(PathRequest(kRmdir, 1, "/full")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(PathRequest(kRmdir, 2, "/")), uint32_t(SftpStatusPermissionDenied));
    // "/empty/.." resolves to the root, so it is refused like "/".
    EXPECT_EQ(StatusOf(PathRequest(kRmdir, 3, "/empty/..")), uint32_t(SftpStatusPermissionDenied));
    EXPECT_EQ(StatusOf(PathRequest(kRmdir, 4, "/missing")), uint32_t(SftpStatusNoSuchFile));
    EXPECT_EQ(StatusOf(PathRequest(kRmdir, 5, "/file")), uint32_t(SftpStatusFailure));
    // All five fail without asking the sink.
    EXPECT_TRUE(sink.events.empty());

    sink.decide = Refuse;
    EXPECT_EQ(StatusOf(PathRequest(kRmdir, 6, "/empty")), uint32_t(SftpStatusPermissionDenied));
    EXPECT_TRUE(IsDir(InRoot(L"empty")));
    sink.decide = [](const Event&) { return 0; };
    // The refused attempt also raised an event, so two DirRemove events are expected.
    EXPECT_EQ(StatusOf(PathRequest(kRmdir, 7, "/empty")), 0u);
    EXPECT_FALSE(Exists(InRoot(L"empty")));
    EXPECT_EQ(EventKinds(), (std::vector<std::string>{"DirRemove", "DirRemove"}));
    EXPECT_EQ(sink.events[1].path, L"/empty");
    EXPECT_TRUE(IsDir(root));
}

TEST_F(EngineTest, RemoveDeletesFilesOnlyWhenAllowed) {
    WriteFileBytes(InRoot(L"f.txt"), "x");
    CreateDirectoryW(InRoot(L"d").c_str(), nullptr);
    // REMOVE of a folder fails and the root is refused; the ".." path stays inside the root and
    // finds nothing.
    EXPECT_EQ(StatusOf(PathRequest(kRemove, 1, "/d")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(PathRequest(kRemove, 2, "/missing")), uint32_t(SftpStatusNoSuchFile));
    EXPECT_EQ(StatusOf(PathRequest(kRemove, 3, "/")), uint32_t(SftpStatusPermissionDenied));
    EXPECT_EQ(StatusOf(PathRequest(kRemove, 4, "/../outside/secret.txt")), uint32_t(SftpStatusNoSuchFile));
    EXPECT_TRUE(sink.events.empty());
    sink.decide = Refuse;
    EXPECT_EQ(StatusOf(PathRequest(kRemove, 5, "/f.txt")), uint32_t(SftpStatusPermissionDenied));
    EXPECT_TRUE(Exists(InRoot(L"f.txt")));
    sink.decide = [](const Event&) { return 0; };
    EXPECT_EQ(StatusOf(PathRequest(kRemove, 6, "/f.txt")), 0u);
    EXPECT_FALSE(Exists(InRoot(L"f.txt")));
    EXPECT_EQ(sink.events.back().kind, "FileRemove");
    EXPECT_EQ(sink.events.back().path, L"/f.txt");
    EXPECT_EQ(ReadFileBytes(outside + L"\\secret.txt"), "secret");
}

TEST_F(EngineTest, RenameNeverOverwrites) {
    WriteFileBytes(InRoot(L"a.txt"), "A");
    WriteFileBytes(InRoot(L"b.txt"), "B");
    CreateDirectoryW(InRoot(L"d").c_str(), nullptr);
    // An existing file or folder as the target fails, so a rename never replaces anything.
    EXPECT_EQ(StatusOf(Rename(1, "/a.txt", "/b.txt")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(Rename(2, "/a.txt", "/d")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(Rename(3, "/missing", "/c.txt")), uint32_t(SftpStatusNoSuchFile));
    // The root can be neither source nor target.
    EXPECT_EQ(StatusOf(Rename(4, "/", "/c")), uint32_t(SftpStatusPermissionDenied));
    EXPECT_EQ(StatusOf(Rename(5, "/a.txt", "/")), uint32_t(SftpStatusPermissionDenied));
    EXPECT_EQ(StatusOf(Rename(6, "/a.txt", "/nodir/c.txt")), uint32_t(SftpStatusNoSuchFile));
    EXPECT_EQ(StatusOf(Rename(7, "/a.txt", "C:\\c.txt")), uint32_t(SftpStatusPermissionDenied));
    EXPECT_TRUE(sink.events.empty());
    sink.decide = Refuse;
    EXPECT_EQ(StatusOf(Rename(8, "/a.txt", "/c.txt")), uint32_t(SftpStatusPermissionDenied));
    EXPECT_TRUE(Exists(InRoot(L"a.txt")));
    EXPECT_FALSE(Exists(InRoot(L"c.txt")));

    sink.decide = [](const Event&) { return 0; };
    // Moving into a subfolder works and leaves b.txt as it was.
    EXPECT_EQ(StatusOf(Rename(9, "/a.txt", "/d/c.txt")), 0u);
    EXPECT_EQ(ReadFileBytes(InRoot(L"d\\c.txt")), "A");
    EXPECT_EQ(ReadFileBytes(InRoot(L"b.txt")), "B");
    EXPECT_EQ(sink.events.back().kind, "FileRename");
    EXPECT_EQ(sink.events.back().path, L"/a.txt");
    EXPECT_EQ(sink.events.back().newPath, L"/d/c.txt");
    // A change of case only is a rename of the same file, not an overwrite.
    EXPECT_EQ(StatusOf(Rename(10, "/b.txt", "/B.TXT")), 0u);
    EXPECT_EQ(ReadFileBytes(InRoot(L"B.TXT")), "B");
    // A folder is renamed together with its contents.
    EXPECT_EQ(StatusOf(Rename(11, "/d", "/e")), 0u);
    EXPECT_EQ(ReadFileBytes(InRoot(L"e\\c.txt")), "A");
}

TEST_F(EngineTest, ListingGivesEveryEntryOnceWithLongNames) {
    std::set<std::string> expected;
    // File i holds i bytes; with the folder and the non-ASCII name there are 252 entries, each
    // expected exactly once.
    for (int i = 0; i < 250; ++i) {
        std::wstring name = L"file" + std::to_wstring(i) + L".txt";
        WriteFileBytes(InRoot(name), std::string(i, 'x'));
        expected.insert(Utf8(name));
    }
    CreateDirectoryW(InRoot(L"sub").c_str(), nullptr);
    expected.insert("sub");
    WriteFileBytes(InRoot(L"\u00fcber.txt"), "u");
    expected.insert("\xC3\xBC" "ber.txt");

    Reply open = Call(PathRequest(kOpendir, 1, "/"));
    ASSERT_EQ(open.type, 102);
    std::set<std::string> seen;
    // Reads until a STATUS reply; the 100 rounds bound the loop if EOF never comes.
    for (int round = 0; round < 100; ++round) {
        Reply reply = Call(HandleRequest(kReaddir, 2, open.handle));
        if (reply.type == 101) {
            EXPECT_EQ(reply.status, uint32_t(SftpStatusEof));
            break;
        }
        ASSERT_EQ(reply.type, 104);
        for (const auto& e : reply.names) {
            EXPECT_TRUE(seen.insert(e.name).second) << "listed twice: " << e.name;
            // Each long name starts with an ls-style mode string and ends with a space and the
            // plain name.
            EXPECT_TRUE(e.longName.ends_with(" " + e.name)) << e.longName;
            if (e.name == "sub") {
                EXPECT_EQ(e.longName.substr(0, 10), "drwxr-xr-x");
                EXPECT_EQ(e.attrs.FileType(), SftpTypeDirectory);
            } else if (e.name == "file7.txt") {
                EXPECT_EQ(e.longName.substr(0, 10), "-rw-r--r--");
                // file7.txt was written with seven 'x' bytes.
                EXPECT_EQ(e.attrs.size, 7u);
            }
        }
    }
    EXPECT_EQ(seen, expected);
    // After the end, further READDIRs keep answering EOF.
    EXPECT_EQ(StatusOf(HandleRequest(kReaddir, 3, open.handle)), uint32_t(SftpStatusEof));
    EXPECT_EQ(StatusOf(Close(4, open.handle)), 0u);
    // No FileOpen either, so the event list stays empty.
    EXPECT_TRUE(sink.events.empty());  // no FileClose for folders

    EXPECT_EQ(StatusOf(PathRequest(kOpendir, 5, "/file1.txt")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(PathRequest(kOpendir, 6, "/missing")), uint32_t(SftpStatusNoSuchFile));
    std::string file = OpenHandle("/file1.txt", kRead);
    // A file handle cannot be listed.
    EXPECT_EQ(StatusOf(HandleRequest(kReaddir, 7, file)), uint32_t(SftpStatusFailure));
}

TEST_F(EngineTest, TheRootIsReadForEveryRequest) {
    // A folder next to root, holding a file that root does not have.
    std::wstring second = tmp / L"second";
    CreateDirectoryW(second.c_str(), nullptr);
    WriteFileBytes(second + L"\\only-here.txt", "2");
    EXPECT_EQ(StatusOf(PathRequest(kStat, 1, "/only-here.txt")), uint32_t(SftpStatusNoSuchFile));
    // The new root takes effect on the very next request of the same session.
    sink.root = OpenRoot(second);
    EXPECT_EQ(Call(PathRequest(kStat, 2, "/only-here.txt")).type, 105);
    EXPECT_EQ(Call(PathRequest(kRealpath, 3, ".")).names.at(0).name, "/");
}

TEST_F(EngineTest, WithoutARootFolderEveryOperationFindsNothing) {
    WriteFileBytes(InRoot(L"f.txt"), "x");
    // With no root, every request answers NO_SUCH_FILE, raises no event and reports no root as
    // gone.
    sink.root = nullptr;
    for (const auto& request : {PathRequest(kRealpath, 1, "."), PathRequest(kStat, 1, "/f.txt"),
                                Open(1, "/f.txt", kRead), Open(1, "/n.txt", kWrite | kCreat), Mkdir(1, "/d"),
                                PathRequest(kRemove, 1, "/f.txt"), PathRequest(kOpendir, 1, "/"),
                                Rename(1, "/f.txt", "/g.txt")}) {
        EXPECT_EQ(StatusOf(request), uint32_t(SftpStatusNoSuchFile));
    }
    EXPECT_TRUE(sink.events.empty());
    EXPECT_TRUE(sink.goneLines.empty());
    EXPECT_TRUE(Exists(InRoot(L"f.txt")));
}

TEST_F(EngineTest, OpenHandlesAreBoundedPerSession) {
    SftpLimits limits;
    limits.maxHandles = 3;
    // Restarts the session with a limit of three open handles.
    StartSession(limits);
    WriteFileBytes(InRoot(L"f.txt"), "x");
    std::vector<std::string> handles;
    for (int i = 0; i < 3; ++i) handles.push_back(OpenHandle("/f.txt", kRead));
    size_t events = sink.events.size();
    // A fourth open of a file or folder fails without any event.
    EXPECT_EQ(StatusOf(Open(1, "/f.txt", kRead)), uint32_t(SftpStatusFailure));
    EXPECT_EQ(StatusOf(PathRequest(kOpendir, 2, "/")), uint32_t(SftpStatusFailure));
    EXPECT_EQ(sink.events.size(), events);
    // Closing one handle frees a slot, so the next open works and the count is three again.
    EXPECT_EQ(StatusOf(Close(3, handles[0])), 0u);
    OpenHandle("/f.txt", kRead);
    EXPECT_EQ(session->OpenHandleCount(), 3u);
}

TEST_F(EngineTest, DisconnectClosesHandlesWithoutEvents) {
    std::string h = OpenHandle("/partial.txt", kWrite | kCreat);
    EXPECT_EQ(StatusOf(Write(1, h, 0, "written so far")), 0u);
    OpenHandle("/partial.txt", kRead);
    // Closes every handle without FileClose events; the old handle is unknown afterwards.
    session->CloseAllHandles();
    EXPECT_EQ(session->OpenHandleCount(), 0u);
    EXPECT_EQ(StatusOf(Write(2, h, 0, "more")), uint32_t(SftpStatusFailure));
    h = OpenHandle("/partial.txt", kRead | kWrite);
    // Destroying the session closes the third handle, also without an event.
    session.reset();
    EXPECT_EQ(EventKinds(), (std::vector<std::string>{"FileOpen", "FileOpen", "FileOpen"}));
    // The bytes written before the close stay on disk.
    EXPECT_EQ(ReadFileBytes(InRoot(L"partial.txt")), "written so far");
    // Nothing is held open any more: the file can be removed at once.
    EXPECT_TRUE(DeleteFileW(InRoot(L"partial.txt").c_str()));
}

// Links inside the root that lead outside it: nothing outside is read,
// written, created, removed or renamed, and no event is raised.
class LinkEscapeTest : public EngineFixture {
protected:
    // Four links: one to the outside folder, one to secret.txt, one to a file that does not exist,
    // and one to outside\dir.
    void SetUp() override {
        EngineFixture::SetUp();
        CreateDirectoryW((outside + L"\\dir").c_str(), nullptr);
        WriteFileBytes(outside + L"\\dir\\inner.txt", "inner");
        if (!MakeSymlink(InRoot(L"outdir"), outside, true) ||
            !MakeSymlink(InRoot(L"outfile"), outside + L"\\secret.txt", false) ||
            !MakeSymlink(InRoot(L"dangling"), outside + L"\\not-yet.txt", false) ||
            !MakeSymlink(InRoot(L"outsub"), outside + L"\\dir", true)) {
            // GTEST_SKIP in SetUp skips the test body as well.
            GTEST_SKIP() << "this platform or account cannot make symbolic links";
        }
    }
};

TEST_F(LinkEscapeTest, NothingOutsideIsReachedThroughALink) {
    const std::vector<uint8_t> requests[] = {
        Open(1, "/outfile", kRead),
        Open(2, "/outfile", kWrite | kTrunc),
        Open(3, "/outdir/secret.txt", kRead),
        Open(4, "/outdir/new.txt", kWrite | kCreat),
        PathRequest(kStat, 6, "/outdir/secret.txt"),
        PathRequest(kStat, 7, "/outfile"),
        PathRequest(kOpendir, 8, "/outdir"),
        Mkdir(9, "/outdir/newdir"),
        PathRequest(kRemove, 10, "/outdir/secret.txt"),
        PathRequest(kRemove, 11, "/outsub/inner.txt"),
        PathRequest(kRmdir, 12, "/outdir/dir"),
        Rename(13, "/outdir/secret.txt", "/stolen.txt"),
        Setstat(15, "/outfile", SftpAttributes{}),
    };
    // Each request must end in a STATUS other than OK.
    for (const auto& request : requests) {
        Reply reply = Call(request);
        EXPECT_EQ(reply.type, 101);
        EXPECT_NE(reply.status, 0u) << "request id " << reply.id;
    }
    WriteFileBytes(InRoot(L"mine.txt"), "mine");
    // Moving a file from inside onto a path through a link fails too.
    EXPECT_NE(StatusOf(Rename(16, "/mine.txt", "/outdir/mine.txt")), 0u);
    // Checked before the dangling case, which may raise an event.
    EXPECT_TRUE(sink.events.empty());
    // Under Wine a dangling link looks like a free name until the create
    // fails, so the event may come first; nothing may appear outside.
    EXPECT_NE(StatusOf(Open(17, "/dangling", kWrite | kCreat | kTrunc)), 0u);
    // Nothing outside changed, and nothing new appeared there.
    EXPECT_EQ(ReadFileBytes(outside + L"\\secret.txt"), "secret");
    EXPECT_EQ(ReadFileBytes(outside + L"\\dir\\inner.txt"), "inner");
    EXPECT_FALSE(Exists(outside + L"\\new.txt"));
    EXPECT_FALSE(Exists(outside + L"\\not-yet.txt"));
    EXPECT_FALSE(Exists(outside + L"\\newdir"));
    EXPECT_FALSE(Exists(outside + L"\\mine.txt"));
    EXPECT_EQ(ReadFileBytes(InRoot(L"mine.txt")), "mine");
}

}  // namespace
