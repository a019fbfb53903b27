#include "uninstaller/txvmemorystream_class.h"

std::int32_t TxvMemoryStream::Read(TBytes& buffer, std::int32_t offset, std::int32_t count)
{
    return TStream::Read(buffer, offset, count);
}

std::int32_t TxvMemoryStream::Write(const TBytes& buffer, std::int32_t offset, std::int32_t count)
{
    return TStream::Write(buffer, offset, count);
}

std::int64_t TxvMemoryStream::Read(TBytes& buffer, std::int64_t offset, std::int64_t count)
{
    return TStream::Read(buffer, offset, count);
}

std::int64_t TxvMemoryStream::Write(const TBytes& buffer, std::int64_t offset, std::int64_t count)
{
    return TStream::Write(buffer, offset, count);
}

std::int32_t TxvMemoryStream::Seek(std::int32_t offset, std::uint16_t origin)
{
    return TStream::Seek(offset, origin);
}

int TxvMemoryStream::XorContent(const TXorKey* key)
{
    if (Size() <= 0) return 0;
    return XorMemoryStream(*this, *key);
}
