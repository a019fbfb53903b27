#pragma once
// Path, file and folder functions of the run-time library. Every function
// takes UTF-16 paths and calls the wide Win32 API, so any path the file
// system holds works here, whatever the ANSI code page.
#include <cstdint>

// Included here so that the members CreateDirectory and GetTempPath carry
// the same (macro-renamed) names in every file that uses them.
#include <windows.h>

#include "framework/sysutils.h"

// Raised for a path that holds characters no Windows path may hold.
class EArgumentException : public Exception {
public:
    using Exception::Exception;
};

// Raised when a file or folder operation fails; the message names the path.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// Both follow symbolic links and junctions: a link counts as what it leads
// to, and a broken one as missing.
bool FileExists(const String& fileName);
bool DirectoryExists(const String& directory);

// Writes all size bytes to an open file, in as many calls as it takes; false
// (GetLastError says why) when a write fails or writes nothing.
bool WriteWhole(HANDLE file, const void* data, std::size_t size);

// 'C:' for 'C:\dir\file', '\\server\share' for a network path, empty otherwise.
String ExtractFileDrive(const String& path);

// Full path of the running executable.
String GetModulePath();
// The folder of the running executable, without a trailing separator.
String GetModuleFolder();

class TPath {
public:
    static bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

    // True when the path holds none of the characters Windows forbids in
    // paths: control characters, '"', '<', '>', '|', and the wildcards
    // '*' and '?'.
    static bool HasValidPathChars(const String& path);

    // Folder part without its trailing separator; a root keeps it:
    // 'C:\a\b.txt' -> 'C:\a', 'C:\a.txt' -> 'C:\', 'C:\a\' -> 'C:\a'.
    // Raises EArgumentException for invalid characters.
    static String GetDirectoryName(const String& path);
    // Text after the last separator (or drive colon).
    static String GetFileName(const String& path);
    // File name without its last extension: 'C:\a\b.tar.gz' -> 'b.tar'.
    static String GetFileNameWithoutExtension(const String& path);
    // From the last dot of the file name, dot included: '.gz'; empty when
    // the name has no dot or ends with one.
    static String GetExtension(const String& path);
    // Absolute, normalised path against the current folder. Raises
    // EArgumentException for an empty path or invalid characters.
    static String GetFullPath(const String& path);
    // Drive or share root with its separator: 'C:\', '\\server\share\';
    // a lone '\' for a rooted path without drive; empty for a relative path.
    static String GetPathRoot(const String& path);
    // True when the path (trailing separators ignored) names a drive root
    // or the root of a network share.
    static bool IsRootPath(const String& path);
    // The path without trailing separators, except the one of a drive root.
    static String DropTrailingSeparators(const String& path);
    // a + '\' + b, with exactly one separator between them.
    static String Combine(const String& a, const String& b);
    // The current user's roaming application-data folder; empty when the
    // shell reports none.
    static String GetHomePath();
    // The user's temporary folder, with a trailing separator.
    static String GetTempPath();
};

class TFile {
public:
    static bool Exists(const String& path) { return FileExists(path); }
    // Removes a file, read-only ones included; raises EInOutError.
    static void Delete(const String& path);
    static void WriteAllBytes(const String& path, const void* data, std::size_t size);
    static std::int64_t GetSize(const String& path);
};

class TDirectory {
public:
    static bool Exists(const String& path) { return DirectoryExists(path); }
    // Creates the folder and any missing parents; raises EInOutError.
    static void CreateDirectory(const String& path);
    // Removes the folder; with recursive also everything inside it.
    // Raises EInOutError.
    static void Delete(const String& path, bool recursive = false);
};
