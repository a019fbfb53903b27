#pragma once
// Scrambled key=value text files: the lines as UTF-8 with a byte-order mark
// and CR LF after every line, every byte XORed with one key byte. The same
// XOR scrambles and unscrambles.
#include <cstdint>
#include <memory>

#include "framework/classes.h"
#include "framework/streams.h"
#include "framework/sysutils.h"
#include "support/twostringlist.h"

// The key byte the server, the installer and the uninstaller share: a file
// written by one program is read by another, so it must never change.
inline constexpr std::uint8_t ScrambleKey = 0xA7;

struct TXorKey {
    std::uint8_t Value = ScrambleKey;
};

// The stored form of the lines, built in memory (position at its end).
std::unique_ptr<TMemoryStream> StringsToXorStream(const TStrings& lines, const TXorKey& key);
// Writes the stored form to the file, creating or replacing it; returns 0.
// EFCreateError when the file cannot be created.
int SaveStringsXored(const TStrings& lines, const String& fileName, const TXorKey& key);
// Replaces the lines with the file's, always decoded as UTF-8; -1 and the
// lines unchanged when the file does not exist, else 0.
int LoadStringsXored(const String& fileName, TStrings& lines, const TXorKey& key);
// XORs the whole content in place; size and position stay. Returns 0.
int XorMemoryStream(TMemoryStream& stream, const TXorKey& key);

// The text cut at every separator: "a;;b" gives a, "", b; "a;" gives a, "";
// the empty text gives no part. Nothing is trimmed.
std::unique_ptr<TStringList> SplitToStringList(const String& text, wchar_t separator);
// One pair per line, split at the first separator (TPkTwoStringList::FromStrings).
std::unique_ptr<TPkTwoStringList> StringListToPairs(const TStrings& lines, wchar_t separator);
