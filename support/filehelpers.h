#pragma once
// Path, file-name and text-encoding helpers of the support library. Not
// every program carries every function; the guards below say which.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/streamreader.h"
#include "framework/sysutils.h"

// Results of DetectTextKind.
enum : int {
    kTextBinary = 0,  // cannot be opened, or a NUL byte in the probe
    kTextAnsi = 1,
    kTextUtf8 = 2,    // byte-order mark, or valid UTF-8 (ASCII included)
    kTextEmpty = 3,
};

// Results of DetectFileEncoding.
enum : int {
    kEncodingUnknown = 0,  // cannot be opened
    kEncodingBinary = 1,
    kEncodingAscii = 2,
    kEncodingUtf8Bom = 3,
    kEncodingUtf8 = 4,
    kEncodingUtf16LE = 5,
    kEncodingUtf16BE = 6,
    kEncodingAnsi = 7,
};

// The detectors look at no more than this many bytes from a file's start.
constexpr std::size_t kEncodingProbeSize = 4096;

#if defined(KELVARA_SERVER) || defined(KELVARA_INSTALLER)
String GetDefaultDrive();  // "c:\"
bool AcceptPathA(const String& path);
bool AcceptPathB(const String& path);
// The user's roaming application-data folder; empty when there is none.
String HomeFolderPath();
// 'C:' or '\\server\share'; empty when the path has no drive.
String ExtractDrive(const String& path);
// ExtractDrive + '\'.
String ExtractDriveRoot(const String& path);
#endif

String FileNameWithoutExt(const String& path);
// Leaves the folder alone and returns 0: the exit batch removes it.
int DeleteDirectory(const String& folder);
// Lenient UTF-8 check: lead and continuation bytes only, no overlong or
// range checks; an empty sequence is valid.
bool IsValidUtf8(const std::uint8_t* begin, const std::uint8_t* end);
// One of kEncoding...; the path goes through the ANSI code page.
int DetectFileEncoding(const String& path);
// A reader with the encoding DetectFileEncoding finds. EFOpenError when the
// file cannot be opened or its path cannot be written in the ANSI code page.
std::unique_ptr<TStreamReader> OpenTextReader(const String& path, int bufferSize);
bool HasCharWithoutSpaceBefore(const String& text, wchar_t ch);
bool HasSpaceWithoutCharBefore(const String& text, wchar_t ch);
// 'gz' for 'archive.tar.gz'; empty without an extension.
String ExtractExtNoDot(const String& fileName);
// A name without extension is matched against the mask's name part alone.
bool MatchesFileMask(const String& name, const String& mask, bool caseSensitive);

#if defined(KELVARA_SERVER)
// One of kText...; the path goes through the ANSI code page.
int DetectTextKind(const String& path);
String TextKindName(int kind);
#endif

#if defined(KELVARA_SERVER) || defined(KELVARA_UNINSTALLER)
// A path in the ANSI code page.
int DetectTextKind(const std::string& path);
#endif

#if defined(KELVARA_SERVER) || defined(KELVARA_INSTALLER)
String EncodingName(int encoding);
#endif
