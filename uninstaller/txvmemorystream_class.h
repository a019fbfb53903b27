#pragma once
// The uninstaller's memory stream: a memory stream whose whole content can
// be XORed in place, through which the install log is unscrambled.
#include "framework/streams.h"
#include "support/xorfile.h"

class TxvMemoryStream : public TMemoryStream {
public:
    std::int32_t Read(TBytes& buffer, std::int32_t offset, std::int32_t count) override;
    std::int32_t Write(const TBytes& buffer, std::int32_t offset, std::int32_t count) override;
    std::int64_t Read(TBytes& buffer, std::int64_t offset, std::int64_t count) override;
    std::int64_t Write(const TBytes& buffer, std::int64_t offset, std::int64_t count) override;
    std::int32_t Seek(std::int32_t offset, std::uint16_t origin) override;
    using TMemoryStream::Seek;

    // XORs every byte from 0 to Size - 1 with the key; the position stays.
    // The same call scrambles and unscrambles. Returns 0.
    int XorContent(const TXorKey* key);
};
