#pragma once
// Reads a text file line by line in a given encoding, decoding one buffer
// of bytes at a time.
#include <cstdint>
#include <memory>

#include "framework/encoding.h"
#include "framework/streams.h"
#include "framework/sysutils.h"

class TStreamReader {
public:
    // Opens the file for reading (EFOpenError when it cannot). With
    // detectBOM a UTF-8 or UTF-16 byte-order mark at the start selects that
    // encoding; otherwise the given encoding is used and only its own mark
    // is skipped. A null encoding means the ANSI code page. The buffer holds
    // bufferSize bytes (at least 128).
    TStreamReader(const String& fileName, const TEncoding* encoding, bool detectBOM = false,
                  int bufferSize = 4096);
    TStreamReader(const TStreamReader&) = delete;
    TStreamReader& operator=(const TStreamReader&) = delete;

    // The encoding in use; after a detected mark, that mark's encoding.
    const TEncoding* CurrentEncoding();
    bool EndOfStream();
    // The next line without its line break (CR LF, LF or CR); the empty
    // text at the end of the stream.
    String ReadLine();
    // Everything not yet read.
    String ReadToEnd();
    void Close();

private:
    // Reads and decodes at least one more character; false at the end.
    bool FillBuffer();
    // How many leading bytes of carry_ form whole characters.
    std::size_t CompleteLength(bool atEnd) const;

    std::unique_ptr<TFileStream> stream_;
    const TEncoding* encoding_;
    bool detectBOM_;
    bool started_ = false;
    bool atEnd_ = false;
    std::size_t bufferSize_;
    TBytes carry_;   // bytes read but not yet decoded
    String chars_;   // decoded characters
    std::size_t position_ = 0;  // next unread character in chars_
};
