/*
 * Public session as a pointer to an implementation: Impl takes sftp::Session's constructors, and
 * each SftpSession method forwards to it unchanged.
 */
#include "sftpkit/sftp_engine.h"

#include "sftpkit/sftp_session.h"

int SftpAttributes::FileType() const {
    if (!(flags & HasPermissions)) return SftpTypeUnknown;
    // 0170000 masks the POSIX file-type bits: 0100000 is a regular file, 0040000 a directory and
    // 0120000 a symlink. Type bits of zero give unknown, and any other type, such as a FIFO or
    // device, counts as special.
    switch (permissions & 0170000) {
        case 0100000: return SftpTypeRegular;
        case 0040000: return SftpTypeDirectory;
        case 0120000: return SftpTypeSymlink;
        case 0: return SftpTypeUnknown;
        default: return SftpTypeSpecial;
    }
}

class SftpSession::Impl : public sftp::Session {
public:
    using Session::Session;
};

SftpSession::SftpSession(SftpEventSink& sink, SftpLimits limits) : impl_(std::make_unique<Impl>(sink, limits)) {}

SftpSession::~SftpSession() = default;

bool SftpSession::Consume(const uint8_t* data, size_t len, std::vector<uint8_t>& out) {
    return impl_->Consume(data, len, out);
}

bool SftpSession::WantsMoreInput() const { return impl_->WantsMoreInput(); }

void SftpSession::CloseAllHandles() { impl_->CloseAllHandles(); }

size_t SftpSession::OpenHandleCount() const { return impl_->OpenHandleCount(); }

const std::wstring& SftpSession::FatalReason() const { return impl_->FatalReason(); }
