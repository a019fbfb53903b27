/*
 * Supports the engine tests on Windows: it makes and removes scratch folders, reads and writes
 * files directly, swaps a folder for a link, builds SFTP requests byte by byte and splits the
 * engine's output back into replies. A request is built by chaining Packet field calls after the
 * type byte, and Bytes() then prefixes the big-endian length. EngineFixture ties the pieces
 * together. SetUp makes root and outside under a TempDir, gives FakeSink an opened root, and
 * starts a session whose INIT is already answered. Every later request goes through Send, which
 * drains the engine's output into ParseReplies, while FakeSink records each event and lets the
 * test's decide function pick its status.
 */
#include "engine_support.h"

#include <gtest/gtest.h>

#include <atomic>

#include "sftpkit/sftp_wire.h"

namespace enginetest {

namespace {

// Deletes depth first, because RemoveDirectoryW only removes empty folders. A reparse point is
// removed as an entry and never entered, so a link to a folder elsewhere is not emptied:
// RemoveDirectoryW takes a folder link, and DeleteFileW is tried when that fails. Failures are
// ignored, and whatever cannot be deleted stays behind.
void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = dir + L"\\" + name;
            // Clears read-only and other attributes first, since DeleteFileW refuses a read-only
            // file.
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                if (!RemoveDirectoryW(full.c_str())) DeleteFileW(full.c_str());
            } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
}

// Big-endian, most significant byte first: 0x01020304 becomes 01 02 03 04, the order SFTP uses for
// every integer.
void PutU32(std::vector<uint8_t>& v, uint32_t x) {
    for (int shift = 24; shift >= 0; shift -= 8) v.push_back(static_cast<uint8_t>(x >> shift));
}

}  // namespace

TempDir::TempDir() {
    // Shared by every TempDir in the process, so two made in the same tick still get different
    // names.
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    std::wstring base = temp;
    // GetTempPathW ends with a backslash; dropping it lets the joins below add exactly one.
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    // Retries with the next counter value until CreateDirectoryW makes a folder that did not exist
    // before, so no two TempDirs share a path.
    for (;;) {
        path_ = base + L"\\kelvara-engine-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
        if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
}

TempDir::~TempDir() {
    // rm does not follow links: a link to a folder outside must not empty it.
    if (RunningUnderWine()) {
        std::string unix = UnixPath(path_);
        // Returns only when the shell command succeeded; an empty Unix path or a failed command
        // falls through to RemoveTree.
        if (!unix.empty() && RunUnixShell("rm -rf " + Quote(unix))) return;
    }
    RemoveTree(path_);
}

// CREATE_ALWAYS replaces any existing file. An empty string skips WriteFile and leaves an empty
// file.
void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A fatal assertion inside a void helper returns from the helper only; the calling test keeps
    // running.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create test file";
    DWORD n = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

std::string ReadFileBytes(const std::wstring& path) {
    // Shares read, write and delete, so a file the engine still holds open can be read.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string data;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) data.append(buf, n);
    CloseHandle(h);
    return data;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsDir(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Keys are bare names kept sorted by the map, so two snapshots compare with ==, as the swap test
// does. A subfolder is listed too, with whatever ReadFileBytes returns for it. A missing folder
// gives an empty map.
std::map<std::wstring, std::string> FilesIn(const std::wstring& folder) {
    std::map<std::wstring, std::string> files;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..") files[name] = ReadFileBytes(folder + L"\\" + name);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return files;
}

// Under Wine the move and the link are both done by the Unix shell; if any path has no Unix form,
// nothing is moved.
bool SwapForLink(const std::wstring& folder, const std::wstring& movedTo, const std::wstring& target) {
    if (RunningUnderWine()) {
        // Wine's MoveFileW moves what a link leads to; the shell moves names.
        std::string from = UnixPath(folder), to = UnixPath(movedTo), linked = UnixPath(target);
        if (from.empty() || to.empty() || linked.empty()) return false;
        return RunUnixShell("mv " + Quote(from) + " " + Quote(to) + " && ln -s " + Quote(linked) + " " + Quote(from));
    }
    // The link is made only after the move succeeded. If the move works but the link does not, the
    // result is false and the folder stays at movedTo.
    return MoveFileW(folder.c_str(), movedTo.c_str()) && MakeSymlink(folder, target, true);
}

Packet& Packet::U8(uint8_t v) {
    body_.push_back(v);
    return *this;
}

Packet& Packet::U32(uint32_t v) {
    PutU32(body_, v);
    return *this;
}

Packet& Packet::U64(uint64_t v) {
    // High word first, so with U32 this gives eight big-endian bytes: 1 becomes 00 00 00 00 00 00
    // 00 01.
    U32(static_cast<uint32_t>(v >> 32));
    return U32(static_cast<uint32_t>(v));
}

// Four-byte length, then the raw bytes with no terminator: "ab" becomes 00 00 00 02 61 62, and an
// empty string becomes just 00 00 00 00.
Packet& Packet::Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    body_.insert(body_.end(), s.begin(), s.end());
    return *this;
}

// Encodes through the kit's own writer, so attributes take the form the engine's reader expects.
// The inner scope ends the writer before out is read. Skipping five bytes assumes the writer
// starts with a four-byte length and a type byte, the framing the constructor and Bytes() add
// here, so only the attribute bytes are appended.
Packet& Packet::Attrs(const SftpAttributes& a) {
    std::vector<uint8_t> out;
    {
        sftp::PacketWriter w(out, 0);
        w.Attributes(a);
    }
    body_.insert(body_.end(), out.begin() + 5, out.end());
    return *this;
}

// The length counts the type byte and the fields but not itself. Init(3) has the five-byte body 01
// 00 00 00 03, so Bytes() gives 00 00 00 05 01 00 00 00 03.
std::vector<uint8_t> Packet::Bytes() const {
    std::vector<uint8_t> v;
    PutU32(v, static_cast<uint32_t>(body_.size()));
    v.insert(v.end(), body_.begin(), body_.end());
    return v;
}

// Two passes: the first call, with no buffer, returns the byte count, and the second fills a
// string of that size. An empty input gives n = 0 and an empty string.
std::string Utf8(const std::wstring& s) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The type numbers here and below are the SFTP version 3 request types, such as 1 for INIT and 3
// for OPEN.
std::vector<uint8_t> Init(uint32_t version) { return Packet(1).U32(version).Bytes(); }

std::vector<uint8_t> Open(uint32_t id, const std::string& path, uint32_t flags, const SftpAttributes& a) {
    return Packet(3).U32(id).Str(path).U32(flags).Attrs(a).Bytes();
}

std::vector<uint8_t> Close(uint32_t id, const std::string& handle) { return HandleRequest(4, id, handle); }

std::vector<uint8_t> Read(uint32_t id, const std::string& handle, uint64_t offset, uint32_t len) {
    return Packet(5).U32(id).Str(handle).U64(offset).U32(len).Bytes();
}

std::vector<uint8_t> Write(uint32_t id, const std::string& handle, uint64_t offset, const std::string& data) {
    return Packet(6).U32(id).Str(handle).U64(offset).Str(data).Bytes();
}

std::vector<uint8_t> PathRequest(uint8_t type, uint32_t id, const std::string& path) {
    return Packet(type).U32(id).Str(path).Bytes();
}

std::vector<uint8_t> HandleRequest(uint8_t type, uint32_t id, const std::string& handle) {
    return Packet(type).U32(id).Str(handle).Bytes();
}

std::vector<uint8_t> Setstat(uint32_t id, const std::string& path, const SftpAttributes& a) {
    return Packet(9).U32(id).Str(path).Attrs(a).Bytes();
}

std::vector<uint8_t> Fsetstat(uint32_t id, const std::string& handle, const SftpAttributes& a) {
    return Packet(10).U32(id).Str(handle).Attrs(a).Bytes();
}

std::vector<uint8_t> Mkdir(uint32_t id, const std::string& path, const SftpAttributes& a) {
    return Packet(14).U32(id).Str(path).Attrs(a).Bytes();
}

std::vector<uint8_t> Rename(uint32_t id, const std::string& from, const std::string& to) {
    return Packet(18).U32(id).Str(from).Str(to).Bytes();
}

std::vector<uint8_t> Extended(uint32_t id, const std::string& name) {
    return Packet(200).U32(id).Str(name).Bytes();
}

// Joins whole requests so that one Send hands several to the engine in a single Consume call, as a
// pipelining client would.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Walks the output one packet at a time: a four-byte length, then the type byte and fields, with
// pos moved past each packet. Faults are reported with non-fatal expectations so every one shows,
// and the breaks stop before any read beyond out. A malformed reply is still kept, so the caller's
// count checks run.
std::vector<Reply> ParseReplies(const std::vector<uint8_t>& out) {
    std::vector<Reply> replies;
    size_t pos = 0;
    while (pos < out.size()) {
        EXPECT_GE(out.size() - pos, 5u) << "truncated reply";
        if (out.size() - pos < 5) break;
        uint32_t len = sftp::GetU32(out.data() + pos);
        EXPECT_LE(len, out.size() - pos - 4) << "reply longer than the output";
        EXPECT_LE(len, 256u * 1024u) << "reply longer than OpenSSH's client accepts";
        // With 9 bytes left and len 20, the expectation above fails and parsing stops here instead
        // of reading 15 bytes past the end.
        if (len > out.size() - pos - 4) break;
        sftp::PacketReader r(out.data() + pos + 4, len);
        Reply reply;
        reply.type = r.U8();
        switch (reply.type) {
            case 2:  // VERSION
                reply.version = r.U32();
                // The extensions fill the rest of the packet as pairs of name and data strings; a
                // failed read ends the loop.
                while (r.remaining() > 0 && !r.failed()) {
                    std::string name(r.String());
                    std::string data(r.String());
                    reply.extensions.emplace_back(name, data);
                }
                break;
            case 101:
                reply.id = r.U32();
                reply.status = r.U32();
                reply.message = std::string(r.String());
                // Reads the language tag after the message and discards it, so the trailing-bytes
                // check below passes.
                r.String();
                break;
            case 102:
                reply.id = r.U32();
                reply.handle = std::string(r.String());
                break;
            case 103:
                reply.id = r.U32();
                reply.data = std::string(r.String());
                break;
            case 104: {
                reply.id = r.U32();
                uint32_t count = r.U32();
                // Stops early once the reader fails, so a large count in a short packet does not
                // loop on empty entries.
                for (uint32_t i = 0; i < count && !r.failed(); ++i) {
                    NameEntry e;
                    e.name = std::string(r.String());
                    e.longName = std::string(r.String());
                    e.attrs = r.Attributes();
                    reply.names.push_back(e);
                }
                break;
            }
            case 105:
                reply.id = r.U32();
                reply.attrs = r.Attributes();
                break;
            case 201:
                reply.id = r.U32();
                while (r.remaining() >= 8) reply.numbers.push_back(r.U64());
                break;
            default:
                ADD_FAILURE() << "unexpected reply type " << int(reply.type);
        }
        EXPECT_FALSE(r.failed()) << "malformed reply of type " << int(reply.type);
        EXPECT_EQ(r.remaining(), 0u) << "trailing bytes in reply of type " << int(reply.type);
        replies.push_back(std::move(reply));
        pos += 4 + len;
    }
    return replies;
}

// The expectation is not fatal, so on failure the reason is shown and the test goes on with a null
// root.
std::shared_ptr<const sftp::HomeFolder> OpenRoot(const std::wstring& dir) {
    std::wstring why;
    std::shared_ptr<const sftp::HomeFolder> folder = sftp::HomeFolder::Open(dir, why);
    EXPECT_NE(folder, nullptr) << Utf8(why);
    return folder;
}

// Returns whatever root holds right now, so a test can replace or clear it between requests;
// rootReads counts the calls.
std::shared_ptr<const sftp::HomeFolder> FakeSink::RootFolder() {
    ++rootReads;
    return root;
}

namespace {
Event MakeEvent(const char* kind, const std::wstring& path) {
    Event e;
    e.kind = kind;
    e.path = path;
    return e;
}
}  // namespace

// The event is stored before decide runs, so decide sees it as the newest entry and can look at
// the disk at that very moment. Its return value is the status handed back to the engine.
int FakeSink::Record(Event e) {
    events.push_back(e);
    return decide(events.back());
}

int FakeSink::DirCreate(const std::wstring& path, const SftpAttributes& attrs) {
    Event e = MakeEvent("DirCreate", path);
    e.attrs = attrs;
    return Record(e);
}

int FakeSink::DirRemove(const std::wstring& path) { return Record(MakeEvent("DirRemove", path)); }

int FakeSink::FileRemove(const std::wstring& path) { return Record(MakeEvent("FileRemove", path)); }

int FakeSink::FileRename(const std::wstring& path, const std::wstring& newPath, int flags) {
    Event e = MakeEvent("FileRename", path);
    e.newPath = newPath;
    e.flags = flags;
    return Record(e);
}

// handle is copied as it stands when the event is raised; the tests compare it with the handle in
// the HANDLE reply.
int FakeSink::FileOpen(const std::wstring& path, int desiredAccess, int flags, const SftpAttributes& attrs,
                       std::wstring& handle) {
    Event e = MakeEvent("FileOpen", path);
    e.flags = flags;
    e.access = desiredAccess;
    e.attrs = attrs;
    e.handle = handle;
    return Record(e);
}

// A close has no answer, so it skips decide and is only recorded.
void FakeSink::FileClose(const std::wstring& path, const std::wstring& handle) {
    Event e = MakeEvent("FileClose", path);
    e.handle = handle;
    events.push_back(e);
}

// outside sits next to root and holds secret.txt, which tests read back to show nothing outside
// changed. The sink's root is set before the session starts, so the first request already finds a
// folder.
void EngineFixture::SetUp() {
    root = tmp / L"root";
    outside = tmp / L"outside";
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    WriteFileBytes(outside + L"\\secret.txt", "secret");
    sink.root = OpenRoot(root);
    StartSession(SftpLimits{});
}

// Assigning session destroys any previous session, which lets a test restart with other limits.
// The INIT is sent with the default version 3, and one VERSION reply at version 3 must come back.
void EngineFixture::StartSession(const SftpLimits& limits) {
    session = std::make_unique<SftpSession>(sink, limits);
    std::vector<Reply> replies = Send(Init());
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].type, 2);
    ASSERT_EQ(replies[0].version, 3u);
}

std::vector<Reply> EngineFixture::Send(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> all;
    std::vector<uint8_t> out;
    EXPECT_TRUE(session->Consume(bytes.data(), bytes.size(), out)) << Utf8(session->FatalReason());
    // Consume can stop with output still pending. Calling it again with no input lets the engine
    // go on until it wants input, and each round's output is appended before out is cleared.
    while (!session->WantsMoreInput()) {
        // What the transport does: send what is there, then let the engine go on.
        all.insert(all.end(), out.begin(), out.end());
        out.clear();
        if (!session->Consume(nullptr, 0, out)) ADD_FAILURE() << Utf8(session->FatalReason());
    }
    all.insert(all.end(), out.begin(), out.end());
    return ParseReplies(all);
}

// With no reply this returns an empty Reply, with type 0 and status 0xFFFFFFFF, so later checks
// fail instead of indexing an empty vector.
Reply EngineFixture::Call(const std::vector<uint8_t>& bytes) {
    std::vector<Reply> replies = Send(bytes);
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Reply{} : replies[0];
}

uint32_t EngineFixture::StatusOf(const std::vector<uint8_t>& bytes) {
    Reply reply = Call(bytes);
    EXPECT_EQ(reply.type, 101) << "expected a STATUS reply";
    return reply.status;
}

// Each call takes a fresh id from nextId, starting at 100. On failure the returned handle is empty
// and the status is shown.
std::string EngineFixture::OpenHandle(const std::string& path, uint32_t flags) {
    Reply reply = Call(Open(nextId++, path, flags));
    EXPECT_EQ(reply.type, 102) << "OPEN " << path << " failed with status " << reply.status;
    return reply.handle;
}

std::vector<std::string> EngineFixture::EventKinds() const {
    std::vector<std::string> kinds;
    for (const auto& e : sink.events) kinds.push_back(e.kind);
    return kinds;
}

}  // namespace enginetest
