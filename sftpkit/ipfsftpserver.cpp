#include <winsock2.h>

#include "sftpkit/ipfsftpserver.h"

#include "sftpkit/home_folder.h"
#include "sftpkit/ssh_server.h"
#include "sftpkit/ssh_text.h"
#include "sftpkit/ui_dispatcher.h"

namespace {

// Status and log lines one connection may have waiting for this thread. Its
// ordinary lines are a handful; a connection that outruns this is closed.
constexpr int kMaxWaitingLines = 256;

// The attribute fields of the DirCreate and FileOpen events.
struct EventAttributes {
    explicit EventAttributes(const SftpAttributes& a)
        : fileType(a.FileType()),
          fileSize((a.flags & SftpAttributes::HasSize) ? static_cast<std::int64_t>(a.size) : 0),
          fileOwner((a.flags & SftpAttributes::HasUidGid) ? std::to_wstring(a.uid) : String()),
          fileGroup((a.flags & SftpAttributes::HasUidGid) ? std::to_wstring(a.gid) : String()),
          filePermissions((a.flags & SftpAttributes::HasPermissions) ? static_cast<int>(a.permissions & 07777) : 0),
          fileATime((a.flags & SftpAttributes::HasTimes) ? a.atime : 0),
          fileMTime((a.flags & SftpAttributes::HasTimes) ? a.mtime : 0) {}
    int fileType;
    std::int64_t fileSize;
    String fileOwner;
    String fileGroup;
    int filePermissions;
    std::int64_t fileATime;
    std::int64_t fileCreateTime = 0;
    std::int64_t fileMTime;
    int fileAttribBits = 0;
    int fileAttribBitsValid = 0;
    String otherAttributes;
};

}  // namespace

TipfSFTPServer::TipfSFTPServer(TComponent* AOwner)
    : TComponent(AOwner),
      dispatcher_(std::make_unique<UiDispatcher>()),
      server_(std::make_unique<SshServer>(static_cast<SshServerEvents&>(*this))) {}

TipfSFTPServer::~TipfSFTPServer() {
    // No handler runs from here on: their owner may be half destroyed.
    // Connections waiting for an answer give up as the server stops.
    server_->Stop({});
    server_.reset();
    dispatcher_.reset();
}

int TipfSFTPServer::LocalPort() const {
    return server_->Listening() ? server_->Port() : localPort_;
}

String TipfSFTPServer::RootDirectory() const {
    std::lock_guard lock(rootMutex_);
    return rootDirectory_;
}

void TipfSFTPServer::SetRootDirectory(const String& value) {
    std::shared_ptr<const sftp::HomeFolder> folder;
    std::wstring why;
    const bool listening = server_->Listening();
    if (listening) folder = sftp::HomeFolder::Open(value, why);
    {
        std::lock_guard lock(rootMutex_);
        rootDirectory_ = value;
        rootFolder_ = folder;
    }
    if (listening && !folder) Log(0, 1, why, L"Home");
}

std::shared_ptr<const sftp::HomeFolder> TipfSFTPServer::CurrentRootFolder() {
    std::lock_guard lock(rootMutex_);
    return rootFolder_;
}

bool TipfSFTPServer::Listening() const {
    return server_->Listening();
}

void TipfSFTPServer::StartListening() {
    if (server_->Listening()) return;
    std::wstring why;
    std::shared_ptr<const sftp::HomeFolder> folder = sftp::HomeFolder::Open(RootDirectory(), why);
    if (!folder) throw Exception(why);
    SshServerSettings settings;
    settings.port = localPort_;
    settings.certStore = sshCertStore_;
    settings.certSubject = sshCertSubject_;
    settings.authMethods = defaultAuthMethods_;
    settings.encryptionAlgorithms = sshEncryptionAlgorithms_;
    settings.compressionAlgorithms = sshCompressionAlgorithms_;
    settings.connectionEventWait = connectionEventWait_;
    SetRootFolder(folder);
    try {
        server_->Start(settings);
    } catch (...) {
        SetRootFolder(nullptr);
        throw;
    }
}

void TipfSFTPServer::StopListening() {
    server_->Stop([this] { dispatcher_->RunPending(); });
    SetRootFolder(nullptr);  // the folder is left free while not listening
}

void TipfSFTPServer::SetRootFolder(std::shared_ptr<const sftp::HomeFolder> folder) {
    std::lock_guard lock(rootMutex_);
    rootFolder_ = std::move(folder);
}

// ---- events, handed to the UI thread ---------------------------------------
// Each handler call runs on the UI thread. What it writes back lives in a
// shared block, so a connection that stops waiting leaves nothing dangling.

std::optional<bool> TipfSFTPServer::ConnectionRequest(const std::wstring& address, int port, Deadline deadline,
                                                      const AbortFlag& abort) {
    auto accept = std::make_shared<bool>(true);
    bool answered = dispatcher_->Send(
        [this, accept, address, port] {
            if (OnConnectionRequest) {
                OnConnectionRequest(this, address, port, *accept);
            }
        },
        abort, deadline);
    if (!answered) {
        return std::nullopt;
    }
    return *accept;
}

std::optional<SshHostKeyChoice> TipfSFTPServer::Connected(int connectionId, Deadline deadline,
                                                          const AbortFlag& abort) {
    auto choice = std::make_shared<SshHostKeyChoice>();
    bool answered = dispatcher_->Send(
        [this, choice, connectionId] {
            int certStoreType = 0;
            String certStore = sshCertStore_;
            String certPassword;
            String certSubject = sshCertSubject_;
            if (OnConnected) {
                OnConnected(this, connectionId, 0, L"OK", certStoreType, certStore, certPassword, certSubject);
            }
            choice->certStore = certStore;
            choice->certSubject = certSubject;
        },
        abort, deadline);
    if (!answered) {
        return std::nullopt;  // the connection ends before its key exchange
    }
    return *choice;
}

SshAuthAnswer TipfSFTPServer::UserAuthRequest(const SshAuthRequest& request, const AbortFlag& abort) {
    auto answer = std::make_shared<SshAuthAnswer>();
    bool answered = dispatcher_->Send(
        [this, answer, request] {
            answer->availableMethods = defaultAuthMethods_;
            if (OnSSHUserAuthRequest) {
                OnSSHUserAuthRequest(this, request.connectionId, request.user, request.service, request.authMethod,
                                     request.authParam, answer->accept, answer->partialSuccess,
                                     answer->availableMethods, answer->homeDir, request.keyAlgorithm);
            }
        },
        abort);
    if (!answered) {
        return {};
    }
    return *answer;
}

bool TipfSFTPServer::PostLine(int connectionId, std::function<void()> raise) {
    {
        std::lock_guard lock(linesMutex_);
        int& waiting = waitingLines_[connectionId];
        if (waiting >= kMaxWaitingLines) {
            return false;
        }
        ++waiting;
    }
    dispatcher_->Post([this, connectionId, raise = std::move(raise)] {
        {
            std::lock_guard lock(linesMutex_);
            if (--waitingLines_[connectionId] == 0) {
                waitingLines_.erase(connectionId);
            }
        }
        raise();
    });
    return true;
}

bool TipfSFTPServer::SshStatus(int connectionId, const std::wstring& message) {
    return PostLine(connectionId, [this, connectionId, line = LogSafeText(message)] {
        if (OnSSHStatus) {
            OnSSHStatus(this, connectionId, line);
        }
    });
}

bool TipfSFTPServer::Log(int connectionId, int logLevel, const std::wstring& message, const std::wstring& logType) {
    return PostLine(connectionId, [this, connectionId, logLevel, line = LogSafeText(message), logType] {
        if (OnLog) {
            OnLog(this, connectionId, logLevel, line, logType);
        }
    });
}

void TipfSFTPServer::Error(int connectionId, int errorCode, const std::wstring& text) {
    dispatcher_->Post([this, connectionId, errorCode, description = LogSafeText(text)] {
        if (OnError) {
            OnError(this, connectionId, errorCode, description);
        }
    });
}

void TipfSFTPServer::Disconnected(int connectionId, int statusCode, const std::wstring& text) {
    dispatcher_->Post([this, connectionId, statusCode, description = LogSafeText(text)] {
        if (OnDisconnected) {
            OnDisconnected(this, connectionId, statusCode, description);
        }
    });
}

int TipfSFTPServer::AskStatus(const std::function<void(int& status)>& handler, const AbortFlag& abort) {
    auto status = std::make_shared<int>(SftpStatusOk);
    bool answered = dispatcher_->Send([handler, status] { handler(*status); }, abort);
    // Unanswered only while stopping: the operation must not go ahead.
    return answered ? *status : SftpStatusFailure;
}

int TipfSFTPServer::DirCreate(int connectionId, const std::wstring& user, const std::wstring& path,
                              const SftpAttributes& attributes, const AbortFlag& abort) {
    EventAttributes a(attributes);
    return AskStatus(
        [this, connectionId, user, path, a](int& status) {
            if (OnDirCreate) {
                OnDirCreate(this, connectionId, user, path, a.fileType, a.fileSize, a.fileOwner, a.fileGroup,
                            a.filePermissions, a.fileATime, a.fileCreateTime, a.fileMTime, a.fileAttribBits,
                            a.fileAttribBitsValid, a.otherAttributes, true, status);
            }
        },
        abort);
}

int TipfSFTPServer::DirRemove(int connectionId, const std::wstring& user, const std::wstring& path,
                              const AbortFlag& abort) {
    return AskStatus(
        [this, connectionId, user, path](int& status) {
            if (OnDirRemove) {
                OnDirRemove(this, connectionId, user, path, true, status);
            }
        },
        abort);
}

int TipfSFTPServer::FileRemove(int connectionId, const std::wstring& user, const std::wstring& path,
                               const AbortFlag& abort) {
    return AskStatus(
        [this, connectionId, user, path](int& status) {
            if (OnFileRemove) {
                OnFileRemove(this, connectionId, user, path, true, status);
            }
        },
        abort);
}

int TipfSFTPServer::FileRename(int connectionId, const std::wstring& user, const std::wstring& path,
                               const std::wstring& newPath, int flags, const AbortFlag& abort) {
    return AskStatus(
        [this, connectionId, user, path, newPath, flags](int& status) {
            if (OnFileRename) {
                OnFileRename(this, connectionId, user, path, newPath, flags, true, status);
            }
        },
        abort);
}

int TipfSFTPServer::FileOpen(int connectionId, const std::wstring& user, const std::wstring& path,
                             int desiredAccess, int flags, const SftpAttributes& attributes, std::wstring& handle,
                             const AbortFlag& abort) {
    EventAttributes a(attributes);
    auto handleText = std::make_shared<String>(handle);
    int status = AskStatus(
        [this, connectionId, user, path, desiredAccess, flags, a, handleText](int& status) {
            if (OnFileOpen) {
                OnFileOpen(this, connectionId, user, path, desiredAccess, flags, a.fileType, a.fileSize,
                           a.fileOwner, a.fileGroup, a.filePermissions, a.fileATime, a.fileCreateTime, a.fileMTime,
                           a.fileAttribBits, a.fileAttribBitsValid, a.otherAttributes, *handleText, true, status);
            }
        },
        abort);
    if (!abort) {
        handle = *handleText;  // answered: the handler is done with it
    }
    return status;
}

void TipfSFTPServer::FileClose(int connectionId, const std::wstring& user, const std::wstring& path,
                               const std::wstring& handle) {
    dispatcher_->Post([this, connectionId, user, path, handle] {
        int status = SftpStatusOk;
        if (OnFileClose) {
            OnFileClose(this, connectionId, user, path, handle, status);
        }
    });
}
