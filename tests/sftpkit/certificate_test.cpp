// Host certificates: created with libssh's key, saved, read back and found
// by subject in store "MY"; every bad file gives a clear exception.
#include <gtest/gtest.h>

#include "sftpkit/ipfcertmgr.h"
#include "sftpkit/ssh_certificate.h"
#include "sftpkit/ssh_certstore.h"
#include "sftpkit/ssh_random.h"
#include "tests/sftpkit/test_support.h"

#include <aclapi.h>
#include <gcrypt.h>
#include <sddl.h>

TEST(Random, TheFastGeneratorWasChosenBeforeLibsshStarted) {
    EXPECT_TRUE(FastRandomGeneratorActive());
}

// The seed must not come from libgcrypt's own poll of system state (it asks
// for the system-wide handle list, which ends Wine's server while a process
// starts): it comes from the system generator.
TEST(Random, TheSeedComesFromTheSystemGenerator) {
    unsigned char bytes[64];
    gcry_randomize(bytes, sizeof bytes, GCRY_VERY_STRONG_RANDOM);
    EXPECT_TRUE(SeededFromSystemGenerator());
    EXPECT_NE(std::string(reinterpret_cast<char*>(bytes), sizeof bytes), std::string(sizeof bytes, '\0'));
}

TEST(TipfCertMgr, CreateSaveAndReadKeepSubjectSerialAndKey) {
    TempFolder folder;
    const std::wstring file = folder.File(L"default.cer");
    TipfCertMgr created;
    EXPECT_EQ(created.CertStore(), L"MY");
    created.CreateCertificate(L"CN=Kelvara", 7665602764LL);
    EXPECT_EQ(created.CertSubject(), L"CN=Kelvara");
    EXPECT_EQ(created.CertSerialNumber(), 7665602764LL);
    created.SaveCertificate(file);

    TipfCertMgr read;
    read.ReadCertificate(file);
    EXPECT_EQ(read.CertSubject(), L"CN=Kelvara");
    EXPECT_EQ(read.CertSerialNumber(), 7665602764LL);

    auto inStore = CertStores::Find(L"my", L"CN=Kelvara");  // store names ignore case
    ASSERT_TRUE(inStore.has_value());
    EXPECT_EQ(inStore->privateKey, ReadHostCertificate(file).privateKey);
    EXPECT_FALSE(CertStores::Find(L"MY", L"CN=Other").has_value());
    EXPECT_FALSE(CertStores::Find(L"ROOT", L"CN=Kelvara").has_value());
}

TEST(TipfCertMgr, AFileOfAnotherSubjectGivesThatSubject) {
    TempFolder folder;
    TipfCertMgr writer;
    writer.CreateCertificate(L"CN=Somebody Else \u00e9", -5);
    writer.SaveCertificate(folder.File(L"other.cer"));
    TipfCertMgr reader;
    reader.ReadCertificate(folder.File(L"other.cer"));
    EXPECT_EQ(reader.CertSubject(), L"CN=Somebody Else \u00e9");
    EXPECT_EQ(reader.CertSerialNumber(), -5);
    EXPECT_TRUE(CertStores::Find(L"MY", L"CN=Somebody Else \u00e9").has_value());
}

TEST(TipfCertMgr, BadFilesRaiseAClearExceptionAndKeepTheSelection) {
    TempFolder folder;
    TipfCertMgr good;
    good.CreateCertificate(L"CN=Kelvara", 1);
    good.SaveCertificate(folder.File(L"good.cer"));
    const std::string key = ReadHostCertificate(folder.File(L"good.cer")).privateKey;
    const std::string header = "Kelvara host certificate\nSubject: CN=X\nSerial number: 7\n";
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"another format", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"},
        {"no subject", "Kelvara host certificate\nSerial number: 7\n" + key},
        {"serial not a number", "Kelvara host certificate\nSubject: CN=X\nSerial number: 12x\n" + key},
        {"serial too large", "Kelvara host certificate\nSubject: CN=X\nSerial number: 99999999999999999999\n" + key},
        {"no key", header},
        {"key cut short", header + key.substr(0, key.size() / 2)},
        {"key garbled", header + "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n"},
        {"unknown line", "Kelvara host certificate\nSubject: CN=X\nColour: red\nSerial number: 7\n" + key},
        {"binary junk", std::string("\x00\xff\x10garbage", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring file = folder.File(L"bad.cer");
        WriteFileBytes(file, c.content);
        TipfCertMgr manager;
        manager.CreateCertificate(L"CN=Kept", 3);
        try {
            manager.ReadCertificate(file);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(file), std::wstring::npos) << "the message names the file";
            EXPECT_NE(e.Message().find(L"not valid"), std::wstring::npos);
        }
        EXPECT_EQ(manager.CertSubject(), L"CN=Kept");
    }
}

TEST(TipfCertMgr, UnreadableAndUnwritablePlacesRaise) {
    TempFolder folder;
    TipfCertMgr manager;
    EXPECT_THROW(manager.ReadCertificate(folder.File(L"missing.cer")), Exception);
    EXPECT_THROW(manager.SaveCertificate(folder.File(L"nothing-selected.cer")), Exception);
    manager.CreateCertificate(L"CN=Kelvara", 7665602764LL);
    try {
        manager.SaveCertificate(folder.File(L"no-such-folder\\default.cer"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(L"no-such-folder"), std::wstring::npos);
    }
    // A failed save leaves an existing file as it was.
    const std::wstring existing = folder.File(L"existing.cer");
    CreateDirectoryW(existing.c_str(), nullptr);  // a folder in the way: the save cannot replace it
    EXPECT_THROW(manager.SaveCertificate(existing), Exception);
    EXPECT_TRUE(GetFileAttributesW(existing.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// The file holds the private key: only its user, SYSTEM and Administrators
// may open it, also when it replaces a file that everyone could read. Wine
// keeps no descriptor of its own for a file; it reads one back from the
// Unix mode bits, so there the check is that nobody else has an entry.
TEST(TipfCertMgr, TheSavedFileIsOpenOnlyToItsUserSystemAndAdministrators) {
    TempFolder folder;
    const std::wstring file = folder.File(L"default.cer");
    WriteFileBytes(file, "an old file with the folder's permissions");
    WriteFileBytes(file + L".tmp", "left behind");
    TipfCertMgr manager;
    manager.CreateCertificate(L"CN=Kelvara", 7665602764LL);
    manager.SaveCertificate(file);

    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE userBuffer[256];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, userBuffer, sizeof userBuffer, &size));
    CloseHandle(token);
    PSID user = reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid;
    BYTE system[SECURITY_MAX_SID_SIZE], admins[SECURITY_MAX_SID_SIZE];
    DWORD systemSize = sizeof system, adminsSize = sizeof admins;
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &systemSize));
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &adminsSize));

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                    &owner, nullptr, &dacl, nullptr, &descriptor),
              DWORD{ERROR_SUCCESS});
    ASSERT_NE(dacl, nullptr) << "no DACL: everyone has access";
    EXPECT_TRUE(EqualSid(owner, user));
    bool userAllowed = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&header)));
        ASSERT_EQ(header->AceType, ACCESS_ALLOWED_ACE_TYPE);
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        PSID sid = &ace->SidStart;
        wchar_t* text = nullptr;
        ConvertSidToStringSidW(sid, &text);
        EXPECT_TRUE(EqualSid(sid, user) || EqualSid(sid, system) || EqualSid(sid, admins)) << "entry for " << text;
        LocalFree(text);
        if (EqualSid(sid, user) && (ace->Mask & FILE_READ_DATA)) userAllowed = true;
    }
    EXPECT_TRUE(userAllowed);
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
        EXPECT_TRUE(control & SE_DACL_PROTECTED) << "entries inherited from the folder";
        EXPECT_EQ(dacl->AceCount, 3u);
    }
    LocalFree(descriptor);
    EXPECT_EQ(ReadHostCertificate(file).subject, L"CN=Kelvara");
    EXPECT_EQ(GetFileAttributesW((file + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(TipfCertMgr, CreateNeedsASubject) {
    TipfCertMgr manager;
    EXPECT_THROW(manager.CreateCertificate(L"", 1), Exception);
    EXPECT_THROW(manager.CreateCertificate(L"CN=a\nb", 1), Exception);
}
