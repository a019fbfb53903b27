#pragma once
// Reading and writing SFTP fields (big-endian integers, length-prefixed strings).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sftpkit/sftp_engine.h"

namespace sftp {

// Reads fields from one packet body; any read past the end sets failed()
// and yields zeros, so a handler checks once after parsing.
class PacketReader {
public:
    PacketReader(const uint8_t* data, size_t len) : p_(data), end_(data + len) {}
    uint8_t U8();
    uint32_t U32();
    uint64_t U64();
    std::string_view String();
    SftpAttributes Attributes();
    bool failed() const { return failed_; }
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }

private:
    bool Need(size_t n);
    const uint8_t* p_;
    const uint8_t* end_;
    bool failed_ = false;
};

// Appends one packet to `out`; the length field is filled in by the destructor.
class PacketWriter {
public:
    PacketWriter(std::vector<uint8_t>& out, uint8_t type);
    ~PacketWriter();
    PacketWriter(const PacketWriter&) = delete;
    PacketWriter& operator=(const PacketWriter&) = delete;
    void U8(uint8_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void String(std::string_view s);
    void Bytes(const void* data, size_t len);  // raw, no length prefix
    void Attributes(const SftpAttributes& a);
    // Reserves `len` raw bytes at the end and returns where they start.
    uint8_t* Grow(size_t len);

private:
    std::vector<uint8_t>& out_;
    size_t start_;
};

void PutU32(uint8_t* p, uint32_t v);
uint32_t GetU32(const uint8_t* p);

}  // namespace sftp
