#pragma once
// Ini files on the Windows profile functions: every read and write goes
// straight to the file, nothing is cached here.
#include "framework/sysutils.h"

class TIniFile {
public:
    explicit TIniFile(const String& fileName);
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const String& FileName() const { return fileName_; }

    String ReadString(const String& section, const String& ident, const String& defaultValue) const;
    // Decimal or "0x" hexadecimal; a value that is no integer gives the default.
    int ReadInteger(const String& section, const String& ident, int defaultValue) const;
    // An integer value: nonzero is true.
    bool ReadBool(const String& section, const String& ident, bool defaultValue) const;
    bool ValueExists(const String& section, const String& ident) const;

    // Writes raise Exception "Unable to write to <file>" when the file
    // cannot be created, read or written.
    void WriteString(const String& section, const String& ident, const String& value);
    void WriteInteger(const String& section, const String& ident, int value);
    // Written as "1" or "0".
    void WriteBool(const String& section, const String& ident, bool value);
    void DeleteKey(const String& section, const String& ident);

private:
    // The profile functions keep non-ANSI text only in a UTF-16LE file with a
    // byte-order mark; a missing or ANSI file is turned into one before
    // writing. False when that fails.
    bool EnsureUnicodeFile();
    [[noreturn]] void RaiseWriteError() const;

    String fileName_;
};

// Parses a whole text as a 32-bit integer the way ReadInteger does.
bool TryParseIniInteger(const String& text, int& value);
