#include "sftpkit/sftp_wire.h"

#include <cstring>

namespace sftp {

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t GetU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool PacketReader::Need(size_t n) {
    if (failed_ || remaining() < n) {
        failed_ = true;
        return false;
    }
    return true;
}

uint8_t PacketReader::U8() {
    if (!Need(1)) return 0;
    return *p_++;
}

uint32_t PacketReader::U32() {
    if (!Need(4)) return 0;
    uint32_t v = GetU32(p_);
    p_ += 4;
    return v;
}

uint64_t PacketReader::U64() {
    uint64_t high = U32();
    uint64_t low = U32();
    return failed_ ? 0 : (high << 32) | low;
}

std::string_view PacketReader::String() {
    uint32_t len = U32();
    if (!Need(len)) return {};
    std::string_view s(reinterpret_cast<const char*>(p_), len);
    p_ += len;
    return s;
}

SftpAttributes PacketReader::Attributes() {
    SftpAttributes a;
    a.flags = U32();
    if (a.flags & SftpAttributes::HasSize) a.size = U64();
    if (a.flags & SftpAttributes::HasUidGid) {
        a.uid = U32();
        a.gid = U32();
    }
    if (a.flags & SftpAttributes::HasPermissions) a.permissions = U32();
    if (a.flags & SftpAttributes::HasTimes) {
        a.atime = U32();
        a.mtime = U32();
    }
    if (a.flags & SftpAttributes::HasExtended) {
        uint32_t count = U32();
        // Each pair needs at least 8 bytes: a huge count fails without a huge loop.
        if (count > remaining() / 8) {
            failed_ = true;
            return a;
        }
        for (uint32_t i = 0; i < count && !failed_; ++i) {
            std::string_view type = String();
            std::string_view data = String();
            a.extended.emplace_back(type, data);
        }
    }
    return a;
}

PacketWriter::PacketWriter(std::vector<uint8_t>& out, uint8_t type) : out_(out), start_(out.size()) {
    out_.resize(start_ + 4);
    out_.push_back(type);
}

PacketWriter::~PacketWriter() {
    PutU32(out_.data() + start_, static_cast<uint32_t>(out_.size() - start_ - 4));
}

void PacketWriter::U8(uint8_t v) { out_.push_back(v); }

void PacketWriter::U32(uint32_t v) {
    size_t at = out_.size();
    out_.resize(at + 4);
    PutU32(out_.data() + at, v);
}

void PacketWriter::U64(uint64_t v) {
    U32(static_cast<uint32_t>(v >> 32));
    U32(static_cast<uint32_t>(v));
}

void PacketWriter::String(std::string_view s) {
    U32(static_cast<uint32_t>(s.size()));
    Bytes(s.data(), s.size());
}

void PacketWriter::Bytes(const void* data, size_t len) {
    if (len == 0) return;
    std::memcpy(Grow(len), data, len);
}

uint8_t* PacketWriter::Grow(size_t len) {
    size_t at = out_.size();
    out_.resize(at + len);
    return out_.data() + at;
}

void PacketWriter::Attributes(const SftpAttributes& a) {
    U32(a.flags);
    if (a.flags & SftpAttributes::HasSize) U64(a.size);
    if (a.flags & SftpAttributes::HasUidGid) {
        U32(a.uid);
        U32(a.gid);
    }
    if (a.flags & SftpAttributes::HasPermissions) U32(a.permissions);
    if (a.flags & SftpAttributes::HasTimes) {
        U32(a.atime);
        U32(a.mtime);
    }
    if (a.flags & SftpAttributes::HasExtended) {
        U32(static_cast<uint32_t>(a.extended.size()));
        for (const auto& [type, data] : a.extended) {
            String(type);
            String(data);
        }
    }
}

}  // namespace sftp
