#include "sftpkit/ssh_certificate.h"

#include <winsock2.h>
#include <windows.h>
#include <sddl.h>

#include <libssh/libssh.h>

#include <charconv>
#include <memory>
#include <vector>

#include "framework/owners.h"
#include "framework/security.h"
#include "sftpkit/ssh_random.h"
#include "sftpkit/ssh_text.h"

namespace {

constexpr char kMagic[] = "Kelvara host certificate";
constexpr char kSubjectKey[] = "Subject: ";
constexpr char kSerialKey[] = "Serial number: ";
constexpr char kKeyBegin[] = "-----BEGIN OPENSSH PRIVATE KEY-----";
constexpr char kKeyEnd[] = "-----END OPENSSH PRIVATE KEY-----";
constexpr DWORD kMaxFileSize = 64 * 1024;

struct KeyDeleter {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using KeyPtr = std::unique_ptr<std::remove_pointer_t<ssh_key>, KeyDeleter>;

String SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    String text = length > 0 ? String(buffer, length) : L"system error " + std::to_wstring(code);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    return text;
}

// The file holds the private key in the clear: only the user, SYSTEM and
// Administrators may open it, whatever the folder would hand down.
class OwnerOnlySecurity {
public:
    OwnerOnlySecurity() {
        const String user = ProcessUserSidText();
        if (user.empty()) return;
        ConvertStringSecurityDescriptorToSecurityDescriptorW(OwnerOnlyFileSddl(user).c_str(), SDDL_REVISION_1,
                                                             &descriptor_, nullptr);
        attributes_.lpSecurityDescriptor = descriptor_;
    }
    ~OwnerOnlySecurity() { LocalFree(descriptor_); }
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;
    // Null when the descriptor could not be built.
    SECURITY_ATTRIBUTES* Attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

[[noreturn]] void Malformed(const String& fileName, const String& what) {
    throw Exception(L"The certificate file \"" + fileName + L"\" is not valid: " + what + L".");
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

KeyPtr ImportKey(const std::string& text) {
    ssh_key key = nullptr;
    if (ssh_pki_import_privkey_base64(text.c_str(), nullptr, nullptr, nullptr, &key) != SSH_OK) {
        return nullptr;
    }
    return KeyPtr(key);
}

void CheckSubject(const String& subject) {
    if (subject.empty()) {
        throw Exception(L"A certificate needs a subject.");
    }
    if (subject.find_first_of(L"\r\n") != String::npos) {
        throw Exception(L"A certificate subject cannot contain a line break.");
    }
}

}  // namespace

HostCertificate CreateHostCertificate(const String& subject, std::int64_t serialNumber) {
    CheckSubject(subject);
    ssh_key generated = nullptr;
    const bool made = ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &generated) == SSH_OK;
    KeyPtr key(generated);
    // A key is only as good as the generator's seed. Asking also links the
    // system-seeded gatherer (ssh_random.h) into every program that makes one.
    if (!made || !SeededFromSystemGenerator()) {
        throw Exception(L"The host key for the certificate \"" + subject + L"\" could not be generated.");
    }
    char* text = nullptr;
    if (ssh_pki_export_privkey_base64(key.get(), nullptr, nullptr, nullptr, &text) != SSH_OK) {
        throw Exception(L"The host key for the certificate \"" + subject + L"\" could not be exported.");
    }
    HostCertificate certificate{subject, serialNumber, text};
    ssh_string_free_char(text);
    return certificate;
}

std::string FormatHostCertificate(const HostCertificate& certificate) {
    std::string text = std::string(kMagic) + "\n";
    text += kSubjectKey + Utf8FromWide(certificate.subject) + "\n";
    text += kSerialKey + std::to_string(certificate.serialNumber) + "\n";
    text += certificate.privateKey;
    if (!text.empty() && text.back() != '\n') {
        text += "\n";
    }
    return text;
}

HostCertificate ParseHostCertificate(const std::string& text, const String& fileName) {
    std::vector<std::string> lines = SplitLines(text);
    if (lines.empty() || lines[0] != kMagic) {
        Malformed(fileName, L"it does not start with \"" + WideFromUtf8(kMagic) + L"\"");
    }
    HostCertificate certificate;
    bool haveSubject = false;
    bool haveSerial = false;
    size_t index = 1;
    for (; index < lines.size() && !StartsWith(lines[index], kKeyBegin); ++index) {
        const std::string& line = lines[index];
        if (StartsWith(line, kSubjectKey)) {
            certificate.subject = WideFromUtf8(line.substr(sizeof kSubjectKey - 1));
            haveSubject = !certificate.subject.empty();
        } else if (StartsWith(line, kSerialKey)) {
            std::string digits = line.substr(sizeof kSerialKey - 1);
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                certificate.serialNumber);
            haveSerial = error == std::errc() && end == digits.data() + digits.size();
            if (!haveSerial) {
                Malformed(fileName, L"the serial number \"" + WideFromUtf8(digits) + L"\" is not a number");
            }
        } else if (!line.empty()) {
            Malformed(fileName, L"line " + std::to_wstring(index + 1) + L" is not understood");
        }
    }
    if (!haveSubject) {
        Malformed(fileName, L"it has no subject");
    }
    if (!haveSerial) {
        Malformed(fileName, L"it has no serial number");
    }
    std::string key;
    bool closed = false;
    for (; index < lines.size(); ++index) {
        key += lines[index] + "\n";
        if (lines[index] == kKeyEnd) {
            closed = true;
            break;
        }
    }
    if (key.empty()) {
        Malformed(fileName, L"it holds no private key");
    }
    if (!closed || ImportKey(key) == nullptr) {
        Malformed(fileName, L"its private key cannot be read");
    }
    certificate.privateKey = key;
    return certificate;
}

void SaveHostCertificate(const HostCertificate& certificate, const String& fileName) {
    if (certificate.privateKey.empty()) {
        throw Exception(L"There is no certificate to save to \"" + fileName + L"\".");
    }
    const std::string text = FormatHostCertificate(certificate);
    const String temporary = fileName + L".tmp";
    OwnerOnlySecurity security;
    if (!security.Attributes()) {
        throw Exception(L"The certificate cannot be saved to \"" + fileName + L"\": " +
                        SystemMessage(GetLastError()) + L".");
    }
    {
        // The moved file keeps this descriptor; an old temporary file is replaced, never reused.
        DeleteFileW(temporary.c_str());
        UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, security.Attributes(), CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            throw Exception(L"The certificate cannot be saved to \"" + fileName + L"\": " +
                            SystemMessage(GetLastError()) + L".");
        }
        DWORD written = 0;
        if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written != text.size() || !FlushFileBuffers(file.get())) {
            DWORD error = GetLastError();
            file.Reset();
            DeleteFileW(temporary.c_str());
            throw Exception(L"The certificate cannot be saved to \"" + fileName + L"\": " + SystemMessage(error) +
                            L".");
        }
    }
    if (!MoveFileExW(temporary.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        throw Exception(L"The certificate cannot be saved to \"" + fileName + L"\": " + SystemMessage(error) + L".");
    }
}

HostCertificate ReadHostCertificate(const String& fileName) {
    UniqueHandle file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        throw Exception(L"The certificate file \"" + fileName + L"\" cannot be read: " +
                        SystemMessage(GetLastError()) + L".");
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        throw Exception(L"The certificate file \"" + fileName + L"\" cannot be read: " +
                        SystemMessage(GetLastError()) + L".");
    }
    if (size.QuadPart > kMaxFileSize) {
        Malformed(fileName, L"it is far too large");
    }
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() && (!ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr) ||
                          read != text.size())) {
        throw Exception(L"The certificate file \"" + fileName + L"\" cannot be read: " +
                        SystemMessage(GetLastError()) + L".");
    }
    return ParseHostCertificate(text, fileName);
}
