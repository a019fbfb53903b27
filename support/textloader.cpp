/*
 * Appends a file's text to a memo, with the decoding chosen from the name of the detected
 * encoding. LoadTextFileIntoMemo hands the path either to AddAnsiText, which converts all the
 * bytes at once, or to AddLines, which adds one memo line per line read. A Latin-1 test and a
 * fixed count sit alongside.
 */
#include "support/textloader.h"

#if defined(KELVARA_INSTALLER)
#include <vector>

#include "framework/encoding.h"
#include "framework/ioutils.h"
#include "framework/memo.h"
#include "framework/streamreader.h"
#include "framework/streams.h"
#include "support/filehelpers.h"

namespace {

// This is both the chunk size of AddAnsiText's reads and the buffer size given to the stream
// reader.
constexpr int kReadBufferSize = 10000;

// All bytes first, one conversion: a double-byte character of the ANSI code
// page may straddle two reads.
void AddAnsiText(const String& path, TMemo* memo) {
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> buffer(kReadBufferSize);
    for (;;) {
        std::int64_t got = file.ReadData(buffer.data(), kReadBufferSize);
        // A read of zero or less ends the loop, and only the got bytes are appended, so a short
        // last read adds no stale bytes.
        if (got <= 0) break;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    memo->Lines()->Add(TEncoding::ANSI()->GetString(bytes.data(), bytes.size()));
}

void AddLines(const String& path, const TEncoding* encoding, TMemo* memo) {
    TStreamReader reader(path, encoding, true, kReadBufferSize);
    while (!reader.EndOfStream()) memo->Lines()->Add(reader.ReadLine());
}

}  // namespace

int LoadTextFileIntoMemo(const String& path, TMemo* memo) {
    if (!FileExists(path)) return -1;
    String name = EncodingName(DetectFileEncoding(path));
    // Names are matched exactly, and any name not listed here is read as UTF-8.
    if (name == L"ansi" || name == L"ascii" || name == L"binary") AddAnsiText(path, memo);
    else if (name == L"utf16be") AddLines(path, TEncoding::BigEndianUnicode(), memo);
    else if (name == L"utf16le") AddLines(path, TEncoding::Unicode(), memo);
    else AddLines(path, TEncoding::UTF8(), memo);
    return 0;
}

bool IsLatin1Text(const String& text) {
    if (text.empty()) return false;
    for (wchar_t unit : text)
        if (static_cast<unsigned>(unit) >= 256) return false;
    return true;
}

int HundredMillion() { return 100000000; }
#endif
