#pragma once
// Byte streams of the run-time library: the abstract stream, memory streams
// (owned buffer, or a read-only view of a resource) and file streams.
#include <cstdint>
#include <vector>

#include <windows.h>

#include "framework/encoding.h"
#include "framework/sysutils.h"

// The system's text for an error code, without the trailing line break.
String SystemErrorText(DWORD code);

class EStreamError : public Exception {
public:
    using Exception::Exception;
};
// A file that cannot be opened or created; the message names the file and
// the system's reason.
class EFileStreamError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFOpenError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};
class EFCreateError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

enum class TSeekOrigin : std::uint16_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // The primitives each stream provides: read or write up to count bytes at
    // the position and advance it; the result is the number of bytes moved.
    virtual std::int64_t ReadData(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t WriteData(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    // Byte-array forms: count bytes to or from buffer[offset...]; the count is
    // cut to what the array holds beyond the offset.
    virtual std::int32_t Read(TBytes& buffer, std::int32_t offset, std::int32_t count);
    virtual std::int32_t Write(const TBytes& buffer, std::int32_t offset, std::int32_t count);
    virtual std::int64_t Read(TBytes& buffer, std::int64_t offset, std::int64_t count);
    virtual std::int64_t Write(const TBytes& buffer, std::int64_t offset, std::int64_t count);
    // Origin 0, 1 or 2 as TSeekOrigin.
    virtual std::int32_t Seek(std::int32_t offset, std::uint16_t origin);

    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size);
    std::int64_t Position() { return Seek(std::int64_t{0}, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

    // All or nothing: EReadError / EWriteError when fewer bytes move.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    // Copies count bytes from the source's position; count 0 copies the whole
    // source from its start. Returns the number of bytes copied.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// A stream over one block of memory; position may lie beyond the end.
class TCustomMemoryStream : public TStream {
public:
    std::uint8_t* Memory() const { return memory_; }

    std::int64_t ReadData(void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    using TStream::Seek;
    std::int64_t Size() override { return size_; }

    // Writes the whole content, whatever the position.
    void SaveToStream(TStream& stream) const;
    // Creates or replaces the file; EFCreateError when it cannot.
    void SaveToFile(const String& fileName) const;

protected:
    void SetPointer(std::uint8_t* memory, std::int64_t size);
    std::int64_t position_ = 0;

private:
    std::uint8_t* memory_ = nullptr;
    std::int64_t size_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
    std::int64_t WriteData(const void* buffer, std::int64_t count) override;
    void SetSize(std::int64_t size) override;
    void Clear();

    // Replaces the content with the whole source; the position is then 0.
    void LoadFromStream(TStream& stream);
    // EFOpenError when the file cannot be opened.
    void LoadFromFile(const String& fileName);

private:
    std::vector<std::uint8_t> data_;
};

// Read-only view of a resource of a module (for the program itself pass
// nullptr or the module handle), e.g. TResourceStream(nullptr, L"NAME", RT_RCDATA).
class TResourceStream : public TCustomMemoryStream {
public:
    // EResNotFound when the module holds no such resource.
    TResourceStream(HINSTANCE instance, const String& resourceName, const wchar_t* resourceType);
    // Always raises EStreamError: the resource cannot be changed.
    std::int64_t WriteData(const void* buffer, std::int64_t count) override;
};

// File open modes: one access mode, optionally or-ed with one share mode;
// fmCreate creates or truncates the file (read/write, others may read).
enum : std::uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

class TFileStream : public TStream {
public:
    // EFOpenError / EFCreateError naming the file and the system's reason.
    TFileStream(const String& fileName, std::uint16_t mode);
    ~TFileStream() override;

    const String& FileName() const { return fileName_; }

    std::int64_t ReadData(void* buffer, std::int64_t count) override;
    std::int64_t WriteData(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    using TStream::Seek;
    std::int64_t Size() override;
    void SetSize(std::int64_t size) override;

private:
    String fileName_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
