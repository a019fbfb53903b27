/*
 * Numeric values of SFTP version 3 packet types as they appear on the wire, plus the version this
 * server answers with and the name of the limits extension.
 */
#pragma once
// Wire constants of SFTP version 3 (packet types) and the limits reply.
#include <cstdint>

namespace sftp {

enum PacketType : uint8_t {
    Init = 1,
    Version = 2,
    Open = 3,
    Close = 4,
    Read = 5,
    Write = 6,
    Lstat = 7,
    Fstat = 8,
    Setstat = 9,
    Fsetstat = 10,
    Opendir = 11,
    Readdir = 12,
    Remove = 13,
    Mkdir = 14,
    Rmdir = 15,
    Realpath = 16,
    Stat = 17,
    Rename = 18,
    Readlink = 19,
    Symlink = 20,
    StatusReply = 101,
    HandleReply = 102,
    DataReply = 103,
    NameReply = 104,
    AttrsReply = 105,
    Extended = 200,
    ExtendedReply = 201,
};

// Sent in every VERSION reply, whatever version the client's INIT asked for.
constexpr uint32_t kProtocolVersion = 3;
constexpr const char* kLimitsExtension = "limits@openssh.com";

}  // namespace sftp
