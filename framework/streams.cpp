#include "framework/streams.h"

#include <algorithm>
#include <cstring>
#include <limits>

String SystemErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    String text = length > 0 ? String(buffer, length) : L"System error " + std::to_wstring(code) + L".";
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return text;
}

namespace {

// Clamps a byte-array request to what the array holds beyond the offset.
std::int64_t Available(const TBytes& buffer, std::int64_t offset, std::int64_t count)
{
    auto size = static_cast<std::int64_t>(buffer.size());
    if (offset < 0 || count <= 0 || offset >= size) return 0;
    return std::min(count, size - offset);
}

} // namespace

// ---- TStream -------------------------------------------------------------

std::int32_t TStream::Read(TBytes& buffer, std::int32_t offset, std::int32_t count)
{
    return static_cast<std::int32_t>(Read(buffer, std::int64_t{offset}, std::int64_t{count}));
}

std::int32_t TStream::Write(const TBytes& buffer, std::int32_t offset, std::int32_t count)
{
    return static_cast<std::int32_t>(Write(buffer, std::int64_t{offset}, std::int64_t{count}));
}

std::int64_t TStream::Read(TBytes& buffer, std::int64_t offset, std::int64_t count)
{
    std::int64_t n = Available(buffer, offset, count);
    return n > 0 ? ReadData(buffer.data() + offset, n) : 0;
}

std::int64_t TStream::Write(const TBytes& buffer, std::int64_t offset, std::int64_t count)
{
    std::int64_t n = Available(buffer, offset, count);
    return n > 0 ? WriteData(buffer.data() + offset, n) : 0;
}

std::int32_t TStream::Seek(std::int32_t offset, std::uint16_t origin)
{
    if (origin > static_cast<std::uint16_t>(TSeekOrigin::soEnd)) throw EStreamError(L"Invalid seek origin");
    return static_cast<std::int32_t>(Seek(std::int64_t{offset}, static_cast<TSeekOrigin>(origin)));
}

std::int64_t TStream::Size()
{
    std::int64_t position = Position();
    std::int64_t size = Seek(std::int64_t{0}, TSeekOrigin::soEnd);
    SetPosition(position);
    return size;
}

void TStream::SetSize(std::int64_t)
{
    throw EStreamError(L"This stream cannot change its size");
}

void TStream::ReadBuffer(void* buffer, std::int64_t count)
{
    if (count > 0 && ReadData(buffer, count) != count) throw EReadError(L"Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count)
{
    if (count > 0 && WriteData(buffer, count) != count) throw EWriteError(L"Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 20)));
    std::int64_t copied = 0;
    while (copied < count) {
        std::int64_t n = std::min<std::int64_t>(count - copied, static_cast<std::int64_t>(chunk.size()));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        copied += n;
    }
    return copied;
}

// ---- TCustomMemoryStream ---------------------------------------------------

void TCustomMemoryStream::SetPointer(std::uint8_t* memory, std::int64_t size)
{
    memory_ = memory;
    size_ = size;
}

std::int64_t TCustomMemoryStream::ReadData(void* buffer, std::int64_t count)
{
    std::int64_t n = std::min(count, size_ - position_);
    if (n <= 0) return 0;
    std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : size_;
    if (base + offset < 0) throw EStreamError(L"Seek before the start of the stream");
    position_ = base + offset;
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) const
{
    stream.WriteBuffer(memory_, size_);
}

void TCustomMemoryStream::SaveToFile(const String& fileName) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// ---- TMemoryStream ---------------------------------------------------------

std::int64_t TMemoryStream::WriteData(const void* buffer, std::int64_t count)
{
    if (count <= 0) return 0;
    std::int64_t end = position_ + count;
    if (end > Size()) SetSize(end);
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    if (size < 0) throw EStreamError(L"Negative stream size");
    data_.resize(static_cast<std::size_t>(size));
    SetPointer(data_.data(), size);
    position_ = std::min(position_, size);
}

void TMemoryStream::Clear()
{
    data_.clear();
    data_.shrink_to_fit();
    SetPointer(nullptr, 0);
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream)
{
    stream.SetPosition(0);
    std::int64_t size = stream.Size();
    SetSize(size);
    if (size > 0) stream.ReadBuffer(data_.data(), size);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

// ---- TResourceStream -------------------------------------------------------

TResourceStream::TResourceStream(HINSTANCE instance, const String& resourceName, const wchar_t* resourceType)
{
    HRSRC info = FindResourceW(instance, resourceName.c_str(), resourceType);
    HGLOBAL handle = info != nullptr ? LoadResource(instance, info) : nullptr;
    void* data = handle != nullptr ? LockResource(handle) : nullptr;
    if (data == nullptr) throw EResNotFound(L"Resource " + resourceName + L" not found");
    // Resource data stays mapped as long as the module is loaded.
    SetPointer(static_cast<std::uint8_t*>(data), SizeofResource(instance, info));
}

std::int64_t TResourceStream::WriteData(const void*, std::int64_t)
{
    throw EStreamError(L"Cannot write to a read-only resource stream");
}

// ---- TFileStream -----------------------------------------------------------

TFileStream::TFileStream(const String& fileName, std::uint16_t mode) : fileName_(fileName)
{
    bool create = (mode & fmCreate) == fmCreate;
    DWORD access = GENERIC_READ;
    if (create || (mode & 3) == fmOpenReadWrite) access = GENERIC_READ | GENERIC_WRITE;
    else if ((mode & 3) == fmOpenWrite) access = GENERIC_WRITE;

    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    switch (mode & 0xF0) {
    case fmShareExclusive: share = 0; break;
    case fmShareDenyWrite: share = FILE_SHARE_READ; break;
    case fmShareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: if (create) share = FILE_SHARE_READ; break;
    }

    handle_ = CreateFileW(fileName.c_str(), access, share, nullptr, create ? CREATE_ALWAYS : OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        String reason = SystemErrorText(GetLastError());
        if (create) throw EFCreateError(L"Cannot create file \"" + fileName + L"\". " + reason);
        throw EFOpenError(L"Cannot open file \"" + fileName + L"\". " + reason);
    }
}

TFileStream::~TFileStream()
{
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

std::int64_t TFileStream::ReadData(void* buffer, std::int64_t count)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::int64_t total = 0;
    while (total < count) {
        DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(count - total, std::numeric_limits<DWORD>::max() / 2));
        DWORD done = 0;
        if (!ReadFile(handle_, bytes + total, chunk, &done, nullptr) || done == 0) break;
        total += done;
    }
    return total;
}

std::int64_t TFileStream::WriteData(const void* buffer, std::int64_t count)
{
    auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::int64_t total = 0;
    while (total < count) {
        DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(count - total, std::numeric_limits<DWORD>::max() / 2));
        DWORD done = 0;
        if (!WriteFile(handle_, bytes + total, chunk, &done, nullptr) || done == 0) break;
        total += done;
    }
    return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER result{};
    DWORD method = origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                   : origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                      : FILE_END;
    if (!SetFilePointerEx(handle_, distance, &result, method))
        throw EStreamError(L"Cannot seek in file \"" + fileName_ + L"\". " + SystemErrorText(GetLastError()));
    return result.QuadPart;
}

std::int64_t TFileStream::Size()
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size))
        throw EStreamError(L"Cannot get the size of file \"" + fileName_ + L"\". " + SystemErrorText(GetLastError()));
    return size.QuadPart;
}

void TFileStream::SetSize(std::int64_t size)
{
    std::int64_t position = Position();
    Seek(size, TSeekOrigin::soBeginning);
    if (!SetEndOfFile(handle_))
        throw EStreamError(L"Cannot change the size of file \"" + fileName_ + L"\". " +
                           SystemErrorText(GetLastError()));
    Seek(std::min(position, size), TSeekOrigin::soBeginning);
}
