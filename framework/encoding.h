#pragma once
// Text encodings of the run-time library: turn UTF-16 text into bytes and
// back, and recognise a byte-order mark at the start of a buffer.
#include <cstdint>
#include <vector>

#include "framework/sysutils.h"

using TBytes = std::vector<std::uint8_t>;

// The encodings are shared objects that live as long as the process; callers
// pass them around by pointer and never delete them.
class TEncoding {
public:
    static const TEncoding* UTF8();              // EF BB BF
    static const TEncoding* Unicode();           // UTF-16 little-endian, FF FE
    static const TEncoding* BigEndianUnicode();  // UTF-16 big-endian, FE FF
    static const TEncoding* ANSI();              // the system's ANSI code page, no mark
    static const TEncoding* ASCII();             // 7-bit; anything else becomes '?'
    static const TEncoding* Default();           // the ANSI code page, as on Windows

    TEncoding(const TEncoding&) = delete;
    TEncoding& operator=(const TEncoding&) = delete;

    // The byte-order mark of this encoding; empty for ANSI and ASCII.
    TBytes GetPreamble() const;
    TBytes GetBytes(const String& text) const;
    // Bytes that are not valid in the encoding decode to U+FFFD (UTF-8) or
    // '?' (ASCII); an odd trailing byte of UTF-16 is ignored.
    String GetString(const TBytes& bytes) const;
    String GetString(const TBytes& bytes, std::size_t index, std::size_t count) const;
    String GetString(const std::uint8_t* bytes, std::size_t count) const;

    // Byte-order-mark detection. With encoding null on entry: a UTF-8,
    // UTF-16 LE or UTF-16 BE mark at the start of the buffer selects that
    // encoding, otherwise encoding becomes defaultEncoding. With an encoding
    // given: it stays, and its mark is recognised only when the buffer starts
    // with it. Returns the length of the recognised mark (0 when none).
    static std::size_t GetBufferEncoding(const TBytes& buffer, const TEncoding*& encoding,
                                         const TEncoding* defaultEncoding = Default());

private:
    enum class Kind { Utf8, Utf16LE, Utf16BE, Ansi, Ascii };
    explicit TEncoding(Kind kind) : kind_(kind) {}

    bool StartsWithPreamble(const TBytes& buffer) const;

    Kind kind_;
};
