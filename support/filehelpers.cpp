#include "support/filehelpers.h"

#include <windows.h>

#include <algorithm>

#include "framework/encoding.h"
#include "framework/ioutils.h"
#include "framework/masks.h"
#include "framework/streams.h"
#include "support/codepage.h"

namespace {

// The path in the ANSI code page; false when some character has no
// equivalent there (a best-fit look-alike would name another file).
bool ToAnsiPath(const String& path, std::string& narrow)
{
    return ConvertToCodePage(path, GetACP(), narrow);
}

// A file opened read-only through its narrow path for a probe of its start.
class ProbeFile {
public:
    explicit ProbeFile(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~ProbeFile()
    {
        if (IsOpen()) CloseHandle(handle_);
    }
    ProbeFile(const ProbeFile&) = delete;
    ProbeFile& operator=(const ProbeFile&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    // Reads up to size bytes from the start of the file.
    std::size_t ReadFromStart(std::uint8_t* buffer, std::size_t size)
    {
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(handle_, zero, nullptr, FILE_BEGIN)) return 0;
        std::size_t total = 0;
        DWORD got = 0;
        while (total < size &&
               ReadFile(handle_, buffer + total, static_cast<DWORD>(size - total), &got, nullptr) && got > 0)
            total += got;
        return total;
    }

    // True when a probe of n bytes stopped short of the end of the file.
    bool ProbeWasCut(std::size_t n) const
    {
        LARGE_INTEGER size{};
        return n == kEncodingProbeSize && GetFileSizeEx(handle_, &size) &&
               static_cast<std::uint64_t>(size.QuadPart) > n;
    }

private:
    HANDLE handle_;
};

bool HasNul(const std::uint8_t* bytes, std::size_t n)
{
    return std::find(bytes, bytes + n, std::uint8_t{0}) != bytes + n;
}

bool StartsWithUtf8Mark(const std::uint8_t* bytes, std::size_t n)
{
    return n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

struct Utf8Walk {
    bool valid;
    int due;  // continuation bytes still expected at the end
};

Utf8Walk WalkLenientUtf8(const std::uint8_t* begin, const std::uint8_t* end)
{
    int due = 0;
    for (const std::uint8_t* p = begin; p != end; ++p) {
        std::uint8_t b = *p;
        if (due > 0) {
            if (b < 0x80 || b > 0xBF) return {false, due};
            --due;
        } else if (b < 0x80) {
        } else if (b >= 0xC0 && b <= 0xDF) {
            due = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            due = 2;
        } else if (b >= 0xF0 && b <= 0xF7) {
            due = 3;
        } else {
            return {false, 0};
        }
    }
    return {true, due};
}

// Runs to the end of the probe even after an invalid byte.
struct StrictScan {
    bool valid = true;
    bool allBelow80 = true;
    int due = 0;
};

StrictScan ScanStrictUtf8(const std::uint8_t* bytes, std::size_t n)
{
    StrictScan scan;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t b = bytes[i];
        if (b < 0x80) {
            if (scan.due > 0) scan.valid = false;
            continue;
        }
        scan.allBelow80 = false;
        if (scan.due > 0) {
            if (b <= 0xBF)
                --scan.due;
            else
                scan.valid = false;
        } else if (b >= 0xC2 && b <= 0xDF) {
            scan.due = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            scan.due = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            scan.due = 3;
        } else {
            scan.valid = false;
        }
    }
    return scan;
}

#if defined(KELVARA_SERVER) || defined(KELVARA_UNINSTALLER)
int DetectTextKindOfNarrowPath(const std::string& path)
{
    ProbeFile file(path);
    if (!file.IsOpen()) return kTextBinary;
    std::uint8_t probe[kEncodingProbeSize];
    std::size_t n = file.ReadFromStart(probe, sizeof probe);
    if (n == 0) return kTextEmpty;
    if (HasNul(probe, n)) return kTextBinary;
    if (StartsWithUtf8Mark(probe, n)) return kTextUtf8;
    Utf8Walk walk = WalkLenientUtf8(probe, probe + n);
    // A character cut in two by the end of the probe is not a fault of the file.
    bool utf8 = walk.valid && (walk.due == 0 || file.ProbeWasCut(n));
    return utf8 ? kTextUtf8 : kTextAnsi;
}
#endif

} // namespace

#if defined(KELVARA_SERVER) || defined(KELVARA_INSTALLER)

String GetDefaultDrive()
{
    return L"c:\\";
}

bool AcceptPathA(const String&)
{
    return true;
}

bool AcceptPathB(const String&)
{
    return true;
}

String HomeFolderPath()
{
    return TPath::GetHomePath();
}

String ExtractDrive(const String& path)
{
    return ExtractFileDrive(path);
}

String ExtractDriveRoot(const String& path)
{
    return ExtractDrive(path) + L"\\";
}

String EncodingName(int encoding)
{
    static const wchar_t* const names[] = {L"unknown",  L"binary",  L"ascii",   L"utf8bom",
                                           L"utf8nobom", L"utf16le", L"utf16be", L"ansi"};
    return encoding >= 0 && encoding < 8 ? names[encoding] : String();
}

#endif

String FileNameWithoutExt(const String& path)
{
    return TPath::GetFileNameWithoutExtension(path);
}

int DeleteDirectory(const String&)
{
    return 0;
}

bool IsValidUtf8(const std::uint8_t* begin, const std::uint8_t* end)
{
    Utf8Walk walk = WalkLenientUtf8(begin, end);
    return walk.valid && walk.due == 0;
}

int DetectFileEncoding(const String& path)
{
    std::string narrow;
    if (!ToAnsiPath(path, narrow)) return kEncodingUnknown;
    ProbeFile file(narrow);
    if (!file.IsOpen()) return kEncodingUnknown;

    std::uint8_t head[4];
    std::size_t h = file.ReadFromStart(head, sizeof head);
    if (StartsWithUtf8Mark(head, h)) return kEncodingUtf8Bom;
    if (h >= 2 && head[0] == 0xFF && head[1] == 0xFE) return kEncodingUtf16LE;
    if (h >= 2 && head[0] == 0xFE && head[1] == 0xFF) return kEncodingUtf16BE;

    std::uint8_t probe[kEncodingProbeSize];
    std::size_t n = file.ReadFromStart(probe, sizeof probe);
    if (n == 0) return kEncodingAscii;
    if (HasNul(probe, n)) return kEncodingBinary;
    StrictScan scan = ScanStrictUtf8(probe, n);
    if (scan.allBelow80) return kEncodingAscii;
    // A character cut in two by the end of the probe is not a fault of the file.
    if (scan.valid && (scan.due == 0 || file.ProbeWasCut(n))) return kEncodingUtf8;
    return kEncodingAnsi;
}

std::unique_ptr<TStreamReader> OpenTextReader(const String& path, int bufferSize)
{
    // The detector reads through the ANSI name; a file it cannot see must not
    // be read in a guessed encoding.
    std::string narrow;
    if (!ToAnsiPath(path, narrow))
        throw EFOpenError(L"Cannot open file \"" + path +
                          L"\". Its name cannot be written in the ANSI code page.");

    const TEncoding* encoding = TEncoding::ASCII();
    bool detectBOM = false;
    switch (DetectFileEncoding(path)) {
    case kEncodingAscii:
        // ASCII so far; UTF-8 reads it the same and keeps any later non-ASCII text.
    case kEncodingUtf8:
        encoding = TEncoding::UTF8();
        break;
    case kEncodingUtf8Bom:
        encoding = TEncoding::UTF8();
        detectBOM = true;
        break;
    case kEncodingUtf16LE:
        encoding = TEncoding::Unicode();
        detectBOM = true;
        break;
    case kEncodingUtf16BE:
        encoding = TEncoding::BigEndianUnicode();
        detectBOM = true;
        break;
    case kEncodingAnsi:
        encoding = TEncoding::ANSI();
        detectBOM = true;
        break;
    default:
        break;
    }
    return std::make_unique<TStreamReader>(path, encoding, detectBOM, bufferSize);
}

bool HasCharWithoutSpaceBefore(const String& text, wchar_t ch)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == ch && (i == 0 || text[i - 1] != L' ')) return true;
    return false;
}

bool HasSpaceWithoutCharBefore(const String& text, wchar_t ch)
{
    if (ch == L' ') return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == L' ' && (i == 0 || text[i - 1] != ch)) return true;
    return false;
}

String ExtractExtNoDot(const String& fileName)
{
    String extension = TPath::GetExtension(fileName);
    return extension.empty() ? extension : extension.substr(1);
}

bool MatchesFileMask(const String& name, const String& mask, bool caseSensitive)
{
    if (!TPath::GetExtension(name).empty()) return TMask(mask, caseSensitive).Matches(name);
    return TMask(TPath::GetFileNameWithoutExtension(mask), caseSensitive).Matches(name);
}

#if defined(KELVARA_SERVER)

int DetectTextKind(const String& path)
{
    std::string narrow;
    if (!ToAnsiPath(path, narrow)) return kTextBinary;
    return DetectTextKindOfNarrowPath(narrow);
}

String TextKindName(int kind)
{
    static const wchar_t* const names[] = {L"binary", L"ansi", L"utf8", L"ascii"};
    return kind >= 0 && kind < 4 ? names[kind] : String();
}

#endif

#if defined(KELVARA_SERVER) || defined(KELVARA_UNINSTALLER)

int DetectTextKind(const std::string& path)
{
    return DetectTextKindOfNarrowPath(path);
}

#endif
