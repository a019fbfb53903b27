#pragma once
// SFTP server component. Listens for SSH clients, serves SFTP inside
// RootDirectory and raises its events on the thread that created it (the UI
// thread), one at a time and in order, also while a modal window is open.
// File data never passes through that thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "framework/component.h"
#include "framework/sysutils.h"
#include "sftpkit/ssh_events.h"

class SshServer;
class UiDispatcher;

using TipfSFTPServerConnectionRequestEvent =
    std::function<void(TObject* Sender, const String& Address, int Port, bool& Accept)>;
using TipfSFTPServerConnectedEvent =
    std::function<void(TObject* Sender, int ConnectionId, int StatusCode, const String& Description,
                       int& CertStoreType, String& CertStore, String& CertPassword, String& CertSubject)>;
using TipfSFTPServerSSHUserAuthRequestEvent =
    std::function<void(TObject* Sender, int ConnectionId, const String& User, const String& Service,
                       const String& AuthMethod, const String& AuthParam, bool& Accept, bool& PartialSuccess,
                       String& AvailableMethods, String& HomeDir, const String& KeyAlgorithm)>;
using TipfSFTPServerSSHStatusEvent = std::function<void(TObject* Sender, int ConnectionId, const String& Message)>;
using TipfSFTPServerLogEvent = std::function<void(TObject* Sender, int ConnectionId, int LogLevel,
                                                  const String& Message, const String& LogType)>;
using TipfSFTPServerErrorEvent =
    std::function<void(TObject* Sender, int ConnectionId, int ErrorCode, const String& Description)>;
using TipfSFTPServerDisconnectedEvent =
    std::function<void(TObject* Sender, int ConnectionId, int StatusCode, const String& Description)>;
using TipfSFTPServerDirCreateEvent = std::function<void(
    TObject* Sender, int ConnectionId, const String& User, const String& Path, int FileType, std::int64_t FileSize,
    const String& FileOwner, const String& FileGroup, int FilePermissions, std::int64_t FileATime,
    std::int64_t FileCreateTime, std::int64_t FileMTime, int FileAttribBits, int FileAttribBitsValid,
    const String& OtherAttributes, bool BeforeExec, int& StatusCode)>;
using TipfSFTPServerDirRemoveEvent =
    std::function<void(TObject* Sender, int ConnectionId, const String& User, const String& Path, bool BeforeExec,
                       int& StatusCode)>;
using TipfSFTPServerFileRemoveEvent = TipfSFTPServerDirRemoveEvent;
using TipfSFTPServerFileRenameEvent =
    std::function<void(TObject* Sender, int ConnectionId, const String& User, const String& Path,
                       const String& NewPath, int Flags, bool BeforeExec, int& StatusCode)>;
using TipfSFTPServerFileOpenEvent = std::function<void(
    TObject* Sender, int ConnectionId, const String& User, const String& Path, int DesiredAccess, int Flags,
    int FileType, std::int64_t FileSize, const String& FileOwner, const String& FileGroup, int FilePermissions,
    std::int64_t FileATime, std::int64_t FileCreateTime, std::int64_t FileMTime, int FileAttribBits,
    int FileAttribBitsValid, const String& OtherAttributes, String& Handle, bool BeforeExec, int& StatusCode)>;
using TipfSFTPServerFileCloseEvent =
    std::function<void(TObject* Sender, int ConnectionId, const String& User, const String& Path,
                       const String& Handle, int& StatusCode)>;

class TipfSFTPServer : public TComponent, private SshServerEvents {
public:
    explicit TipfSFTPServer(TComponent* AOwner = nullptr);
    // Stops listening first; events still pending are dropped, not delivered.
    ~TipfSFTPServer() override;

    // Settings; those other than RootDirectory apply from the next StartListening.
    const String& DefaultAuthMethods() const { return defaultAuthMethods_; }
    void SetDefaultAuthMethods(const String& value) { defaultAuthMethods_ = value; }
    const String& SSHCertStore() const { return sshCertStore_; }
    void SetSSHCertStore(const String& value) { sshCertStore_ = value; }
    const String& SSHCertSubject() const { return sshCertSubject_; }
    void SetSSHCertSubject(const String& value) { sshCertSubject_ = value; }
    const String& SSHCompressionAlgorithms() const { return sshCompressionAlgorithms_; }
    void SetSSHCompressionAlgorithms(const String& value) { sshCompressionAlgorithms_ = value; }
    const String& SSHEncryptionAlgorithms() const { return sshEncryptionAlgorithms_; }
    void SetSSHEncryptionAlgorithms(const String& value) { sshEncryptionAlgorithms_ = value; }
    // While listening: the port listened on (so 0 reads as the port chosen).
    int LocalPort() const;
    void SetLocalPort(int value) { localPort_ = value; }
    // Every client works inside it. While listening, a new value is opened
    // at once and applies to the next request; one that cannot be opened is
    // logged, and requests then find nothing.
    String RootDirectory() const;
    void SetRootDirectory(const String& value);

    // How long a new connection waits for OnConnectionRequest and OnConnected
    // (this thread may be busy) before it is refused.
    void SetConnectionEventWait(std::chrono::milliseconds value) { connectionEventWait_ = value; }

    bool Listening() const;
    // Opens RootDirectory and listens. Throws Exception when it cannot: the
    // message names the folder or the port.
    void StartListening();
    // Ends every connection, closing their open files; waits for them while
    // still delivering their events. Nothing happens when not listening.
    void StopListening();

    TipfSFTPServerConnectedEvent OnConnected;
    TipfSFTPServerConnectionRequestEvent OnConnectionRequest;
    TipfSFTPServerDirCreateEvent OnDirCreate;
    TipfSFTPServerDirRemoveEvent OnDirRemove;
    TipfSFTPServerDisconnectedEvent OnDisconnected;
    TipfSFTPServerErrorEvent OnError;
    TipfSFTPServerFileCloseEvent OnFileClose;
    TipfSFTPServerFileOpenEvent OnFileOpen;
    TipfSFTPServerFileRemoveEvent OnFileRemove;
    TipfSFTPServerFileRenameEvent OnFileRename;
    TipfSFTPServerLogEvent OnLog;
    TipfSFTPServerSSHStatusEvent OnSSHStatus;
    TipfSFTPServerSSHUserAuthRequestEvent OnSSHUserAuthRequest;

private:
    // SshServerEvents: called on connection threads.
    std::optional<bool> ConnectionRequest(const std::wstring& address, int port, Deadline deadline,
                                          const AbortFlag& abort) override;
    std::optional<SshHostKeyChoice> Connected(int connectionId, Deadline deadline, const AbortFlag& abort) override;
    SshAuthAnswer UserAuthRequest(const SshAuthRequest& request, const AbortFlag& abort) override;
    bool SshStatus(int connectionId, const std::wstring& message) override;
    bool Log(int connectionId, int logLevel, const std::wstring& message, const std::wstring& logType) override;
    void Error(int connectionId, int errorCode, const std::wstring& description) override;
    void Disconnected(int connectionId, int statusCode, const std::wstring& description) override;
    int DirCreate(int connectionId, const std::wstring& user, const std::wstring& path,
                  const SftpAttributes& attributes, const AbortFlag& abort) override;
    int DirRemove(int connectionId, const std::wstring& user, const std::wstring& path,
                  const AbortFlag& abort) override;
    int FileRemove(int connectionId, const std::wstring& user, const std::wstring& path,
                   const AbortFlag& abort) override;
    int FileRename(int connectionId, const std::wstring& user, const std::wstring& path,
                   const std::wstring& newPath, int flags, const AbortFlag& abort) override;
    int FileOpen(int connectionId, const std::wstring& user, const std::wstring& path, int desiredAccess,
                 int flags, const SftpAttributes& attributes, std::wstring& handle, const AbortFlag& abort) override;
    void FileClose(int connectionId, const std::wstring& user, const std::wstring& path,
                   const std::wstring& handle) override;
    std::shared_ptr<const sftp::HomeFolder> CurrentRootFolder() override;

    // Queues a status or log line unless the connection has too many waiting.
    bool PostLine(int connectionId, std::function<void()> raise);

    int AskStatus(const std::function<void(int& status)>& handler, const AbortFlag& abort);
    void SetRootFolder(std::shared_ptr<const sftp::HomeFolder> folder);

    String defaultAuthMethods_ = L"password,publickey";
    String sshCertStore_ = L"MY";
    String sshCertSubject_;
    String sshCompressionAlgorithms_ = L"none,zlib";
    String sshEncryptionAlgorithms_ =
        L"aes256-ctr,aes192-ctr,aes128-ctr,3des-ctr,aes256-gcm@openssh.com,aes128-gcm@openssh.com,"
        L"chacha20-poly1305@openssh.com";
    int localPort_ = 22;
    std::chrono::milliseconds connectionEventWait_{20000};

    std::mutex linesMutex_;
    std::map<int, int> waitingLines_;  // per connection id, lines queued but not yet raised

    mutable std::mutex rootMutex_;
    String rootDirectory_;
    std::shared_ptr<const sftp::HomeFolder> rootFolder_;  // while listening

    std::unique_ptr<UiDispatcher> dispatcher_;
    std::unique_ptr<SshServer> server_;
};
