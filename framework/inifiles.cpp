#include "framework/inifiles.h"

#include <windows.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// No line of a profile file can hold a line break, so this default tells a
// missing key from an empty value.
const wchar_t kMissing[] = L"\n\x1F";

bool ReadRaw(const String& fileName, const String& section, const String& ident, String& value) {
    std::vector<wchar_t> buffer(256);
    for (;;) {
        DWORD length = GetPrivateProfileStringW(section.c_str(), ident.c_str(), kMissing, buffer.data(),
                                                static_cast<DWORD>(buffer.size()), fileName.c_str());
        if (length + 1 < buffer.size()) {
            value.assign(buffer.data(), length);
            return value != kMissing;
        }
        buffer.resize(buffer.size() * 4);
    }
}

// The whole file, or false when it cannot be read.
bool ReadAllBytes(const String& fileName, std::vector<char>& bytes) {
    HANDLE file = CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    BOOL ok = bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return ok && read == bytes.size();
}

// False, and no file left behind, when the bytes cannot be written.
bool WriteAllBytes(const String& fileName, const void* data, size_t size, DWORD disposition) {
    HANDLE file = CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = size == 0 || WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != size) {
        DeleteFileW(fileName.c_str());
        return false;
    }
    return true;
}

std::wstring Decode(const char* data, size_t size, UINT codePage) {
    if (size == 0) return {};
    int length = MultiByteToWideChar(codePage, 0, data, static_cast<int>(size), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, data, static_cast<int>(size), text.data(), length);
    return text;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

bool TryParseIniInteger(const String& text, int& value) {
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        if (text.size() > 10) return false;
        unsigned long bits = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            int digit = HexDigit(text[i]);
            if (digit < 0) return false;
            bits = bits * 16 + static_cast<unsigned long>(digit);
        }
        value = static_cast<int>(static_cast<unsigned int>(bits));
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    if (i == text.size()) return false;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        magnitude = magnitude * 10 + (text[i] - L'0');
        if (magnitude > 2147483648LL) return false;
    }
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(signedValue);
    return true;
}

TIniFile::TIniFile(const String& fileName) : fileName_(fileName) {}

String TIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) const {
    String value;
    return ReadRaw(fileName_, section, ident, value) ? value : defaultValue;
}

int TIniFile::ReadInteger(const String& section, const String& ident, int defaultValue) const {
    String text;
    int value = 0;
    if (ReadRaw(fileName_, section, ident, text) && TryParseIniInteger(text, value)) return value;
    return defaultValue;
}

bool TIniFile::ReadBool(const String& section, const String& ident, bool defaultValue) const {
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const String& section, const String& ident) const {
    String value;
    return ReadRaw(fileName_, section, ident, value);
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
    if (!EnsureUnicodeFile() ||
        !WritePrivateProfileStringW(section.c_str(), ident.c_str(), value.c_str(), fileName_.c_str()))
        RaiseWriteError();
}

void TIniFile::WriteInteger(const String& section, const String& ident, int value) {
    WriteString(section, ident, std::to_wstring(value));
}

void TIniFile::WriteBool(const String& section, const String& ident, bool value) {
    WriteString(section, ident, value ? L"1" : L"0");
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
    if (GetFileAttributesW(fileName_.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (!EnsureUnicodeFile()) RaiseWriteError();
    WritePrivateProfileStringW(section.c_str(), ident.c_str(), nullptr, fileName_.c_str());
}

void TIniFile::RaiseWriteError() const { throw Exception(L"Unable to write to " + fileName_); }

bool TIniFile::EnsureUnicodeFile() {
    static const unsigned char kBom[] = {0xFF, 0xFE};
    if (GetFileAttributesW(fileName_.c_str()) == INVALID_FILE_ATTRIBUTES)
        return WriteAllBytes(fileName_, kBom, sizeof kBom, CREATE_NEW);
    std::vector<char> bytes;
    if (!ReadAllBytes(fileName_, bytes)) return false;
    auto startsWith = [&bytes](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < mark.size()) return false;
        size_t i = 0;
        for (unsigned char b : mark)
            if (static_cast<unsigned char>(bytes[i++]) != b) return false;
        return true;
    };
    if (startsWith({0xFF, 0xFE}) || startsWith({0xFE, 0xFF})) return true;

    // Re-encode the existing lines whole, so the values written before stay.
    std::wstring text = startsWith({0xEF, 0xBB, 0xBF}) ? Decode(bytes.data() + 3, bytes.size() - 3, CP_UTF8)
                                                       : Decode(bytes.data(), bytes.size(), CP_ACP);
    std::vector<char> unicode(sizeof kBom + text.size() * sizeof(wchar_t));
    std::memcpy(unicode.data(), kBom, sizeof kBom);
    std::memcpy(unicode.data() + sizeof kBom, text.data(), text.size() * sizeof(wchar_t));

    WritePrivateProfileStringW(nullptr, nullptr, nullptr, fileName_.c_str());  // drop any cached copy
    String temporary = fileName_ + L".tmp";
    if (!WriteAllBytes(temporary, unicode.data(), unicode.size(), CREATE_ALWAYS)) return false;
    if (!MoveFileExW(temporary.c_str(), fileName_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}
