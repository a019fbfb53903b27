#pragma once
// Helpers for the engine tests: temporary folders, links made the way the
// platform allows, SFTP packets built by hand, replies taken apart, a sink
// that records its events.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sftpkit/home_folder.h"
#include "sftpkit/sftp_engine.h"
#include "tests/common/links.h"

namespace enginetest {

// A fresh folder under %TEMP%, removed with everything in it (links are
// removed, never followed).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);  // "<missing>" when it cannot be read
bool Exists(const std::wstring& path);
// Every file in the folder (not below it) with its content.
std::map<std::wstring, std::string> FilesIn(const std::wstring& folder);
bool IsDir(const std::wstring& path);

// Moves the folder `folder` to `movedTo` and puts a link to the folder
// `target` in its place. False when this platform or account cannot.
bool SwapForLink(const std::wstring& folder, const std::wstring& movedTo, const std::wstring& target);

// One request: type byte, then fields, length added by Bytes().
class Packet {
public:
    explicit Packet(uint8_t type) { body_.push_back(type); }
    Packet& U8(uint8_t v);
    Packet& U32(uint32_t v);
    Packet& U64(uint64_t v);
    Packet& Str(const std::string& s);
    Packet& Attrs(const SftpAttributes& a);
    std::vector<uint8_t> Bytes() const;

private:
    std::vector<uint8_t> body_;
};

std::string Utf8(const std::wstring& s);

std::vector<uint8_t> Init(uint32_t version = 3);
std::vector<uint8_t> Open(uint32_t id, const std::string& path, uint32_t flags, const SftpAttributes& a = {});
std::vector<uint8_t> Close(uint32_t id, const std::string& handle);
std::vector<uint8_t> Read(uint32_t id, const std::string& handle, uint64_t offset, uint32_t len);
std::vector<uint8_t> Write(uint32_t id, const std::string& handle, uint64_t offset, const std::string& data);
std::vector<uint8_t> PathRequest(uint8_t type, uint32_t id, const std::string& path);
std::vector<uint8_t> HandleRequest(uint8_t type, uint32_t id, const std::string& handle);
std::vector<uint8_t> Setstat(uint32_t id, const std::string& path, const SftpAttributes& a);
std::vector<uint8_t> Fsetstat(uint32_t id, const std::string& handle, const SftpAttributes& a);
std::vector<uint8_t> Mkdir(uint32_t id, const std::string& path, const SftpAttributes& a = {});
std::vector<uint8_t> Rename(uint32_t id, const std::string& from, const std::string& to);
std::vector<uint8_t> Extended(uint32_t id, const std::string& name);
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);

struct NameEntry {
    std::string name;
    std::string longName;
    SftpAttributes attrs;
};

struct Reply {
    uint8_t type = 0;
    uint32_t id = 0;
    uint32_t status = 0xFFFFFFFF;  // STATUS replies
    std::string message;
    std::string handle;            // HANDLE replies
    std::string data;              // DATA replies
    std::vector<NameEntry> names;  // NAME replies
    SftpAttributes attrs;          // ATTRS replies
    std::vector<std::pair<std::string, std::string>> extensions;  // VERSION
    std::vector<uint64_t> numbers;  // EXTENDED_REPLY (limits)
    uint32_t version = 0;
};

// Every packet in `out`; a malformed reply fails the test.
std::vector<Reply> ParseReplies(const std::vector<uint8_t>& out);

struct Event {
    std::string kind;  // "DirCreate", "DirRemove", "FileRemove", "FileRename", "FileOpen", "FileClose"
    std::wstring path;
    std::wstring newPath;
    int flags = 0;
    int access = 0;
    std::wstring handle;
    SftpAttributes attrs;
};

// The folder as the kit opens it when it is given; a failed open fails the test.
std::shared_ptr<const sftp::HomeFolder> OpenRoot(const std::wstring& dir);

class FakeSink : public SftpEventSink {
public:
    std::shared_ptr<const sftp::HomeFolder> root;
    std::vector<Event> events;
    std::vector<std::wstring> goneLines;
    int rootReads = 0;
    // Answer for each permission event (default: go ahead); also sees the
    // state of the disk at the moment of the event.
    std::function<int(const Event&)> decide = [](const Event&) { return 0; };

    std::shared_ptr<const sftp::HomeFolder> RootFolder() override;
    void RootFolderGone(const std::wstring& line) override { goneLines.push_back(line); }
    int DirCreate(const std::wstring& path, const SftpAttributes& attrs) override;
    int DirRemove(const std::wstring& path) override;
    int FileRemove(const std::wstring& path) override;
    int FileRename(const std::wstring& path, const std::wstring& newPath, int flags) override;
    int FileOpen(const std::wstring& path, int desiredAccess, int flags, const SftpAttributes& attrs,
                 std::wstring& handle) override;
    void FileClose(const std::wstring& path, const std::wstring& handle) override;

private:
    int Record(Event e);
};

// A session over a fresh root ("root" in a temporary folder, with a
// sibling "outside" that no request may touch), INIT already done.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void StartSession(const SftpLimits& limits);
    std::vector<Reply> Send(const std::vector<uint8_t>& bytes);
    Reply Call(const std::vector<uint8_t>& bytes);        // expects exactly one reply
    uint32_t StatusOf(const std::vector<uint8_t>& bytes);  // expects one STATUS reply
    std::string OpenHandle(const std::string& path, uint32_t flags);  // expects a handle
    std::vector<std::string> EventKinds() const;
    std::wstring InRoot(const std::wstring& relative) const { return root + L"\\" + relative; }

    TempDir tmp;
    std::wstring root;
    std::wstring outside;
    FakeSink sink;
    std::unique_ptr<SftpSession> session;
    uint32_t nextId = 100;
};

}  // namespace enginetest
