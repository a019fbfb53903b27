// Removing what one record names: every kind's lines and results, the
// records no installer could have written, and the registry kinds.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <memory>

#include "framework/ioutils.h"
#include "support/txvmemo_class.h"
#include "tests/common/shell_folders.h"
#include "tests/common/temp_folder.h"
#include "tests/server/testutil.h"
#include "tests/uninstaller/logfixture.h"
#include "uninstaller/installlog.h"
#include "uninstaller/recordguard.h"
#include "uninstaller/runvalue.h"

namespace {

using Lines = std::vector<String>;

// An installation folder with its log, and a memo for the lines.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDirectory::CreateDirectory(Folder());
        TDirectory::CreateDirectory(Other());
        TDirectory::CreateDirectory(AppData() + L"\\Kelvara");
        UseRegKeyHome(L"meonly;Software\\Kelvara");
    }
    void UseRegKeyHome(const String& home, const String& logFolder = String())
    {
        const String path = (logFolder.empty() ? Folder() : logFolder) + L"\\uninstall.dat";
        WriteLog(path, {L"SOFTWARENAME=Kelvara", L"REGKEYHOME=" + home});
        log = std::make_unique<TInstallLog>(path, ScrambleKey);
    }
    String Folder() const { return temp / L"inst"; }
    String Other() const { return temp / L"other"; }
    String AppData() const { return temp / L"appdata"; }
    String Ini() const { return AppData() + L"\\Kelvara\\kelvara.ini"; }
    // Runs one record on a fresh memo; returns its result.
    int Process(const String& kind, const String& value)
    {
        memo = std::make_unique<TxvMemo>(nullptr);
        return log->ProcessRecord(kind, value, memo.get());
    }
    Lines MemoText() const { return MemoLines(*memo); }

    TempFolder temp;
    ScopedEnvironment localAppData{L"LOCALAPPDATA", temp / L"appdata"};
    std::unique_ptr<TInstallLog> log;
    std::unique_ptr<TxvMemo> memo;
};

// A known folder of this session, created when it is missing.
String Known(const KNOWNFOLDERID& id)
{
    PWSTR path = nullptr;
    String folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    EXPECT_FALSE(folder.empty());
    return folder;
}

// Holds a file open so that it cannot be deleted.
class FileLock {
public:
    explicit FileLock(const String& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~FileLock() { CloseHandle(handle_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    HANDLE handle_;
};

void Touch(const String& path) { TFile::WriteAllBytes(path, "x", 1); }

// Under Wine, the path in its Unix file system with '\\' for '/'; else "".
String UnixPath(const String& path)
{
    using UnixName = char* (*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    String unix;
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    for (const char* c = name; c && *c; ++c) unix += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    if (name) HeapFree(GetProcessHeap(), 0, name);
    // Drive C: is reached through its link; the folder it names has no colon.
    const String link = L"\\dosdevices\\c:\\";
    auto at = unix.find(link);
    if (at != String::npos) unix.replace(at, link.size(), L"\\drive_c\\");
    return unix;
}

// A device form of the path that the file system takes to the same file:
// Wine's path into its Unix file system, or the volume's GUID path.
String DevicePath(const String& path)
{
    if (!UnixPath(path).empty()) return L"\\\\.\\unix" + UnixPath(path);
    wchar_t mount[MAX_PATH] = {}, volume[MAX_PATH] = {};
    GetVolumePathNameW(path.c_str(), mount, MAX_PATH);
    GetVolumeNameForVolumeMountPointW(mount, volume, MAX_PATH);  // \\?\Volume{...}\ (a record may hold no '?')
    String device = volume;
    device[2] = L'.';
    return device + path.substr(wcslen(mount));
}

// The folder by a path on the same volume as its device form: Wine's Unix
// root is a volume of its own (Z:).
String OnTheDevicesVolume(const String& folder)
{
    return UnixPath(folder).empty() ? folder : L"Z:" + UnixPath(folder);
}

// A share for the test, removed again: under Wine one of the prefix's own
// (a folder in its dosdevices\unc), on Windows the drive's administrative
// share of the given folder.
class TestShare {
public:
    explicit TestShare(const String& folder)
    {
        const String drive = UnixPath(L"C:\\");  // <prefix>\drive_c\ under Wine
        if (drive.empty()) {
            path_ = L"\\\\localhost\\" + folder.substr(0, 1) + L"$" + folder.substr(2);
            return;
        }
        const String server = L"kelvaratest" + std::to_wstring(GetCurrentProcessId());
        local_ = L"Z:" + drive.substr(0, drive.size() - wcslen(L"drive_c\\")) + L"dosdevices\\unc\\" + server;
        TDirectory::CreateDirectory(local_ + L"\\share");
        path_ = L"\\\\" + server + L"\\share";
    }
    ~TestShare()
    {
        if (local_.empty()) return;
        TDirectory::Delete(local_, true);
        RemoveDirectoryW(TPath::GetDirectoryName(local_).c_str());  // unc, when nothing else is shared
    }
    TestShare(const TestShare&) = delete;
    TestShare& operator=(const TestShare&) = delete;
    String Path() const { return path_; }

private:
    String local_, path_;
};

TEST_F(RecordTest, FileKindsMissingPresentAndLocked)
{
    struct Kind {
        const wchar_t* kind;
        String path;   // the file on disk
        String value;  // the record's value
        const wchar_t *missing, *deleted, *failed;
    };
    const Kind kinds[] = {
        {L"RESOURCE", Folder() + L"\\kelvara.exe", Folder() + L"\\kelvara.exe", L"The file not exists: ",
         L"File deleted: ", L"The file cannot be deleted: "},
        {L"RESOURCEINI", Ini(), Ini(), L"The file not exists: ", L"File deleted: ", L"The file cannot be deleted: "},
        {L"TEXTFILE", Folder() + L"\\readme.txt", Folder() + L"\\readme.txt", L"The text file not exists: ",
         L"Text file deleted: ", L"The text file cannot be deleted: "},
        {L"LNKFILE", Known(FOLDERID_Desktop) + L"\\Kelvara.lnk", Known(FOLDERID_Desktop) + L"\\Kelvara.lnk",
         L"The lnk file not exists: ", L"The lnk file deleted: ", L"The lnk file cannot be deleted: "},
        {L"DATFILE", Folder() + L"\\extra.dat", Folder() + L"\\extra.dat", L"The dat file not exists: ",
         L"Dat file deleted: ", L"The dat file cannot be deleted: "},
        {L"FILE", Folder() + L"\\kelvara.dat", L"kelvara.dat", L"The file not exists: ", L"File deleted: ",
         L"The file cannot be deleted: "},
        // Only RESOURCE spares the uninstaller; other kinds delete it.
        {L"FILE", Folder() + L"\\uninstall.exe", Folder() + L"\\uninstall.exe", L"The file not exists: ",
         L"File deleted: ", L"The file cannot be deleted: "},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(testing::PrintToString(String(k.kind) + L"=" + k.value));
        EXPECT_EQ(Process(k.kind, k.value), 0);
        EXPECT_EQ(MemoText(), Lines{k.missing + k.value});

        Touch(k.path);
        {
            FileLock lock(k.path);
            EXPECT_EQ(Process(k.kind, k.value), -1);
            EXPECT_EQ(MemoText(), Lines{k.failed + k.value});
            EXPECT_TRUE(FileExists(k.path));
        }
        EXPECT_EQ(Process(k.kind, k.value), 0);
        EXPECT_EQ(MemoText(), Lines{k.deleted + k.value});
        EXPECT_FALSE(FileExists(k.path));
    }
}

TEST_F(RecordTest, TheUninstallerItselfStaysUntilExit)
{
    for (const String name : {L"uninstall.exe", L"UnInstall.EXE"}) {
        const String path = Folder() + L"\\" + name;
        EXPECT_EQ(Process(L"RESOURCE", path), 0);
        EXPECT_EQ(MemoText(), Lines{L"The file not exists: " + path});
        Touch(path);
        EXPECT_EQ(Process(L"RESOURCE", path), 0);
        EXPECT_EQ(MemoText(), Lines{L"The file " + path + L" will be deleted when you exit this uninstaller"});
        EXPECT_TRUE(FileExists(path));
        TFile::Delete(path);
    }
}

// The bare FILE name is the file beside the log, whatever the current folder.
TEST_F(RecordTest, BareFileNameIsTakenInTheLogsFolder)
{
    Touch(Folder() + L"\\kelvara.dat");
    Touch(Other() + L"\\kelvara.dat");
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    SetCurrentDirectoryW(Other().c_str());
    int result = Process(L"FILE", L"kelvara.dat");
    SetCurrentDirectoryW(saved);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(MemoText(), Lines{L"File deleted: kelvara.dat"});
    EXPECT_FALSE(FileExists(Folder() + L"\\kelvara.dat"));
    EXPECT_TRUE(FileExists(Other() + L"\\kelvara.dat"));
}

// A log in a folder the user can write is read by an elevated uninstaller:
// records that name what no installer wrote are refused and nothing goes.
// Shortcuts and the ini count only by their own names, directly in the
// folders the installer puts them in.
TEST_F(RecordTest, RecordsNoInstallerWroteAreRefused)
{
    const String victim = Other() + L"\\keep.txt";
    const String programs = Known(FOLDERID_Programs);
    const String commonPrograms = Known(FOLDERID_CommonPrograms);
    struct Case {
        const wchar_t* kind;
        String file;   // on disk, and stays
        String value;  // the record's value
        const wchar_t* failed;
    };
    const Case cases[] = {
        {L"RESOURCE", victim, victim, L"The file cannot be deleted: "},
        {L"RESOURCE", victim, Folder() + L"\\..\\other\\keep.txt", L"The file cannot be deleted: "},
        {L"RESOURCE", victim, Folder() + L"\\\\..\\other\\keep.txt", L"The file cannot be deleted: "},
        {L"TEXTFILE", victim, victim, L"The text file cannot be deleted: "},
        {L"DATFILE", victim, victim, L"The dat file cannot be deleted: "},
        {L"FILE", victim, victim, L"The file cannot be deleted: "},
        {L"FILE", victim, L"..\\other\\keep.txt", L"The file cannot be deleted: "},
        {L"FILE", victim, L"", L"The file cannot be deleted: "},
        {L"LNKFILE", victim, victim, L"The lnk file cannot be deleted: "},
        {L"LNKFILE", Other() + L"\\victim.lnk", Other() + L"\\victim.lnk", L"The lnk file cannot be deleted: "},
        {L"LNKFILE", Other() + L"\\Kelvara.lnk", Other() + L"\\Kelvara.lnk", L"The lnk file cannot be deleted: "},
        {L"LNKFILE", programs + L"\\Other.lnk", programs + L"\\Other.lnk", L"The lnk file cannot be deleted: "},
        {L"LNKFILE", programs + L"\\Kelvara\\Kelvara.lnk", programs + L"\\Kelvara\\Kelvara.lnk",
         L"The lnk file cannot be deleted: "},
        {L"LNKFILE", commonPrograms + L"\\Kelvara.lnk.txt", commonPrograms + L"\\Kelvara.lnk.txt",
         L"The lnk file cannot be deleted: "},
        {L"LNKFILE", victim, victim + L":x.lnk", L"The lnk file cannot be deleted: "},
        {L"RESOURCEINI", victim, victim, L"The file cannot be deleted: "},
        {L"RESOURCEINI", Other() + L"\\victim.ini", Other() + L"\\victim.ini", L"The file cannot be deleted: "},
        {L"RESOURCEINI", Other() + L"\\kelvara.ini", Other() + L"\\kelvara.ini", L"The file cannot be deleted: "},
        {L"RESOURCEINI", AppData() + L"\\kelvara.ini", AppData() + L"\\kelvara.ini", L"The file cannot be deleted: "},
        {L"RESOURCEINI", AppData() + L"\\Kelvara\\other.ini", AppData() + L"\\Kelvara\\other.ini",
         L"The file cannot be deleted: "},
        {L"RESOURCEINI", victim, victim + L":x.ini", L"The file cannot be deleted: "},
    };
    for (const Case& c : cases) {
        TDirectory::CreateDirectory(TPath::GetDirectoryName(c.file));
        Touch(c.file);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(String(c.kind) + L"=" + c.value));
        EXPECT_EQ(Process(c.kind, c.value), -1);
        EXPECT_EQ(MemoText(), Lines{c.failed + c.value});
        EXPECT_TRUE(FileExists(c.file));
    }
    TFile::Delete(programs + L"\\Other.lnk");
    TDirectory::Delete(programs + L"\\Kelvara", true);
    TFile::Delete(commonPrograms + L"\\Kelvara.lnk.txt");
    // A file in the folder named through a stream is refused too.
    Touch(Folder() + L"\\kelvara.exe");
    EXPECT_EQ(Process(L"RESOURCE", Folder() + L"\\kelvara.exe:s"), -1);
    EXPECT_TRUE(FileExists(Folder() + L"\\kelvara.exe"));
    // Doubled separators (a folder typed with a trailing "\") still count as inside.
    EXPECT_EQ(Process(L"RESOURCE", Folder() + L"\\\\kelvara.exe"), 0);
    EXPECT_FALSE(FileExists(Folder() + L"\\kelvara.exe"));
}

// The installer names its shortcut folders from the environment; where they
// differ from the shell's (a redirected desktop), its shortcuts still go, and
// only they.
TEST_F(RecordTest, ShortcutsInTheInstallersFoldersGo)
{
    const String profile = temp / L"profile";
    const String appData = temp / L"roaming";
    ScopedEnvironment userProfile{L"USERPROFILE", profile};
    ScopedEnvironment roaming{L"APPDATA", appData};
    const String desktop = profile + L"\\Desktop";
    const String programs = appData + L"\\Microsoft\\Windows\\Start Menu\\Programs";
    TDirectory::CreateDirectory(desktop);
    TDirectory::CreateDirectory(programs);
    for (const String& path : {desktop + L"\\Kelvara.lnk", programs + L"\\Uninstall Kelvara.lnk"}) {
        SCOPED_TRACE(testing::PrintToString(path));
        Touch(path);
        EXPECT_EQ(Process(L"LNKFILE", path), 0);
        EXPECT_EQ(MemoText(), Lines{L"The lnk file deleted: " + path});
        EXPECT_FALSE(FileExists(path));
    }
    Touch(desktop + L"\\victim.lnk");
    EXPECT_EQ(Process(L"LNKFILE", desktop + L"\\victim.lnk"), -1);
    EXPECT_TRUE(FileExists(desktop + L"\\victim.lnk"));
}

TEST(RecordGuard, DeviceFormsAndSharesAreRecognised)
{
    for (const wchar_t* path : {L"\\\\?\\C:\\x.lnk", L"\\\\.\\C:\\x", L"//?/C:/x", L"\\/.\\x", L"\\?\?\\C:\\x",
                                L"/?\?/C:/x", L"\\\\server\\share\\x.ini", L"//server/share/x", L"\\\\.\\GLOBALROOT\\x.lnk"})
        EXPECT_TRUE(IsDeviceOrUncPath(path)) << testing::PrintToString(String(path));
    for (const wchar_t* path : {L"C:\\x", L"C:x", L"\\x\\y", L"x\\y", L"\\?x", L"\\??x", L""})
        EXPECT_FALSE(IsDeviceOrUncPath(path)) << testing::PrintToString(String(path));
    // Of those, shares only: a server's name may start with a dot.
    for (const wchar_t* path : {L"\\\\server\\share\\x.ini", L"//server/share/x", L"\\\\.host\\share\\x"})
        EXPECT_TRUE(IsSharePath(path)) << testing::PrintToString(String(path));
    for (const wchar_t* path : {L"\\\\?\\UNC\\server\\share\\x", L"\\\\.\\C:\\x", L"//?/C:/x", L"\\?\?\\C:\\x",
                                L"\\\\.", L"\\\\?", L"C:\\x", L"\\x"})
        EXPECT_FALSE(IsSharePath(path)) << testing::PrintToString(String(path));
}

// The same file named through a device: the file system would take it to
// the very file (in the very folder of the log), but no file record names a
// device.
TEST_F(RecordTest, DeviceFormsAreRefused)
{
    UseRegKeyHome(L"meonly;Software\\Kelvara", OnTheDevicesVolume(Folder()));
    struct Case {
        const wchar_t* kind;
        String file;
        const wchar_t* failed;
    };
    const Case cases[] = {
        {L"RESOURCE", Folder() + L"\\kelvara.exe", L"The file cannot be deleted: "},
        {L"TEXTFILE", Folder() + L"\\readme.txt", L"The text file cannot be deleted: "},
        {L"DATFILE", Folder() + L"\\extra.dat", L"The dat file cannot be deleted: "},
        {L"FILE", Folder() + L"\\kelvara.dat", L"The file cannot be deleted: "},
        {L"RESOURCEINI", Ini(), L"The file cannot be deleted: "},
        {L"LNKFILE", Known(FOLDERID_PublicDesktop) + L"\\Kelvara.lnk", L"The lnk file cannot be deleted: "},
    };
    for (const Case& c : cases) {
        Touch(c.file);
        const String device = DevicePath(c.file);
        SCOPED_TRACE(testing::PrintToString(String(c.kind) + L"=" + device));
        ASSERT_NE(GetFileAttributesW(device.c_str()), INVALID_FILE_ATTRIBUTES) << "the device form does not reach the file";
        EXPECT_EQ(Process(c.kind, device), -1);
        EXPECT_EQ(MemoText(), Lines{c.failed + device});
        EXPECT_TRUE(FileExists(c.file));
    }
    TFile::Delete(Known(FOLDERID_PublicDesktop) + L"\\Kelvara.lnk");
}

// An install on a share is removed from there: the files of the log's own
// folder go, named through the share (the bare FILE name too). A share path
// to any other folder, a device form, and a share record under a log on a
// drive stay refused.
TEST_F(RecordTest, ShareInstallsOwnFilesGo)
{
    TestShare share(temp.Path());
    const String folder = share.Path() + L"\\inst";
    const String victim = share.Path() + L"\\other\\keep.txt";
    TDirectory::CreateDirectory(folder);
    TDirectory::CreateDirectory(TPath::GetDirectoryName(victim));
    Touch(victim);
    Touch(folder + L"\\kelvara.exe");
    ASSERT_TRUE(FileExists(folder + L"\\kelvara.exe")) << "the share does not reach its folder";
    EXPECT_EQ(Process(L"RESOURCE", folder + L"\\kelvara.exe"), -1) << "a log on a drive";
    EXPECT_TRUE(FileExists(folder + L"\\kelvara.exe"));

    UseRegKeyHome(L"meonly;Software\\Kelvara", folder);
    const String device = L"\\\\?\\UNC\\" + folder.substr(2) + L"\\kelvara.exe";
    ASSERT_NE(GetFileAttributesW(device.c_str()), INVALID_FILE_ATTRIBUTES) << "the device form does not reach the file";
    struct Case {
        const wchar_t* kind;
        String value;
        String file;  // on disk
        const wchar_t* line;
        int result;
    };
    const Case cases[] = {
        {L"RESOURCE", victim, victim, L"The file cannot be deleted: ", -1},
        {L"RESOURCE", folder + L"\\..\\other\\keep.txt", victim, L"The file cannot be deleted: ", -1},
        {L"FILE", L"..\\other\\keep.txt", victim, L"The file cannot be deleted: ", -1},
        {L"RESOURCE", device, folder + L"\\kelvara.exe", L"The file cannot be deleted: ", -1},
        {L"RESOURCEINI", folder + L"\\kelvara.ini", folder + L"\\kelvara.ini", L"The file cannot be deleted: ", -1},
        {L"RESOURCE", folder + L"\\kelvara.exe", folder + L"\\kelvara.exe", L"File deleted: ", 0},
        {L"TEXTFILE", folder + L"\\readme.txt", folder + L"\\readme.txt", L"Text file deleted: ", 0},
        {L"DATFILE", folder + L"\\extra.dat", folder + L"\\extra.dat", L"Dat file deleted: ", 0},
        {L"FILE", L"kelvara.dat", folder + L"\\kelvara.dat", L"File deleted: ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(String(c.kind) + L"=" + c.value));
        Touch(c.file);
        EXPECT_EQ(Process(c.kind, c.value), c.result);
        EXPECT_EQ(MemoText(), Lines{c.line + c.value});
        EXPECT_EQ(FileExists(c.file), c.result != 0);
    }
    Touch(folder + L"\\uninstall.exe");
    EXPECT_EQ(Process(L"RESOURCE", folder + L"\\uninstall.exe"), 0);
    EXPECT_EQ(MemoText(), Lines{L"The file " + folder + L"\\uninstall.exe will be deleted when you exit this uninstaller"});
}

// A desktop or Start menu redirected to a share: the shortcuts directly in
// the folders the shell names there go, named in any letter case; where the
// shell cannot say, in the environment's folder that the installer takes
// then. A share path to any other folder, another share, and a device form
// into those very folders stay refused.
TEST_F(RecordTest, ShortcutsInShellFoldersOnAShareGo)
{
    TestShare share(temp.Path());
    const String desktop = share.Path() + L"\\user\\Desktop";
    const String programs = share.Path() + L"\\user\\Programs";
    const String commonDesktop = share.Path() + L"\\public\\Desktop";
    const String commonPrograms = share.Path() + L"\\all\\Programs";
    const wchar_t refused[] = L"The lnk file cannot be deleted: ";
    const wchar_t deleted[] = L"The lnk file deleted: ";
    const String server = share.Path().substr(0, share.Path().find(L'\\', 2));
    struct Case {
        String value;
        String file;  // on disk
        const wchar_t* line;
        int result;
    };
    const Case cases[] = {
        {desktop + L"\\Kelvara\\Kelvara.lnk", desktop + L"\\Kelvara\\Kelvara.lnk", refused, -1},
        {desktop + L"2\\Kelvara.lnk", desktop + L"2\\Kelvara.lnk", refused, -1},
        {share.Path() + L"\\user\\Kelvara.lnk", share.Path() + L"\\user\\Kelvara.lnk", refused, -1},
        {desktop + L"\\..\\Other\\Kelvara.lnk", share.Path() + L"\\user\\Other\\Kelvara.lnk", refused, -1},
        {desktop + L"\\..\\..\\..\\other\\Desktop\\Kelvara.lnk", share.Path() + L"\\other\\Desktop\\Kelvara.lnk", refused,
         -1},
        {L"\\\\elsewhere" + desktop.substr(server.size()) + L"\\Kelvara.lnk", desktop + L"\\Kelvara.lnk", refused,
         -1},
        {L"\\\\?\\UNC\\" + desktop.substr(2) + L"\\Kelvara.lnk", desktop + L"\\Kelvara.lnk", refused, -1},
        {L"\\\\.\\UNC\\" + desktop.substr(2) + L"\\Kelvara.lnk", desktop + L"\\Kelvara.lnk", refused, -1},
        {desktop + L"\\victim.lnk", desktop + L"\\victim.lnk", refused, -1},
        {desktop + L"\\Kelvara.lnk", desktop + L"\\Kelvara.lnk", deleted, 0},
        {programs + L"\\Uninstall Kelvara.lnk", programs + L"\\Uninstall Kelvara.lnk", deleted, 0},
        {share.Path() + L"\\PUBLIC\\DESKTOP\\Kelvara.lnk", commonDesktop + L"\\Kelvara.lnk", deleted, 0},
        {commonPrograms + L"\\Kelvara.lnk", commonPrograms + L"\\Kelvara.lnk", deleted, 0},
    };
    {
        testseam::ScopedKnownFolderQuery shell(AnswerShellFolders({desktop, programs, commonDesktop, commonPrograms}));
        for (const Case& c : cases) {
            TDirectory::CreateDirectory(TPath::GetDirectoryName(c.file));
            Touch(c.file);
        }
        ASSERT_TRUE(FileExists(desktop + L"\\Kelvara.lnk")) << "the share does not reach its folder";
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.value));
            EXPECT_EQ(Process(L"LNKFILE", c.value), c.result);
            EXPECT_EQ(MemoText(), Lines{c.line + c.value});
            EXPECT_EQ(FileExists(c.file), c.result != 0);
        }
    }
    const String profile = share.Path() + L"\\profile";
    const String link = profile + L"\\Desktop\\Kelvara.lnk";
    TDirectory::CreateDirectory(profile + L"\\Desktop");
    ScopedEnvironment userProfile{L"USERPROFILE", profile};
    for (const String& shellsDesktop : {desktop, String()}) {
        SCOPED_TRACE(testing::PrintToString(L"the shell's desktop: " + shellsDesktop));
        testseam::ScopedKnownFolderQuery shell(
            AnswerShellFolders({shellsDesktop, programs, commonDesktop, commonPrograms}));
        Touch(link);
        EXPECT_EQ(Process(L"LNKFILE", link), shellsDesktop.empty() ? 0 : -1);
        EXPECT_EQ(FileExists(link), !shellsDesktop.empty());
    }
}

TEST_F(RecordTest, KindsOutsideTheTableDoNothing)
{
    Touch(Folder() + L"\\kelvara.exe");
    for (const wchar_t* kind : {L"resource", L"Resource", L"SOFTWARENAME", L"SOFTWAREVERSION", L"INSTALLFORALLUSERS",
                                L"INSTALLDIRECTORY", L"REGKEYHOME", L"RESOURCEICON", L""}) {
        SCOPED_TRACE(testing::PrintToString(String(kind)));
        EXPECT_EQ(Process(kind, Folder() + L"\\kelvara.exe"), -1);
        EXPECT_EQ(MemoText(), Lines{});
    }
    EXPECT_TRUE(FileExists(Folder() + L"\\kelvara.exe"));
}

TEST_F(RecordTest, DirectoryAlwaysStaysForTheExitBatch)
{
    EXPECT_EQ(Process(L"DIRECTORY", Folder()), -1);
    EXPECT_EQ(MemoText(), Lines{L"The directory " + Folder() + L" cannot removed"});
    EXPECT_TRUE(DirectoryExists(Folder()));
    EXPECT_EQ(Process(L"DIRECTORY", temp / L"gone"), -1);
    EXPECT_EQ(MemoText(), Lines{L"The directory " + (temp / L"gone") + L" not exists"});
}

// --- registry ----------------------------------------------------------------

String TestKeyName()
{
    return L"UninstallTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
}

bool KeyExists(HKEY root, const String& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool ValueExists(HKEY root, const String& path, const String& name)
{
    return RegGetValueW(root, path.c_str(), name.c_str(), RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void CreateKeyWithValue(HKEY root, const String& path, const String& name)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(L"d"), 4);
    RegCloseKey(key);
}

struct Hive {
    const wchar_t* scope;
    HKEY root;
};
const Hive kHives[] = {{L"meonly", HKEY_CURRENT_USER}, {L"allusers", HKEY_LOCAL_MACHINE}};

const wchar_t kRemoved[] = L"The configuration data has been removed";
const wchar_t kNotThere[] = L"The configuration data does not exist for to be removed";

TEST_F(RecordTest, RegistryValueInBothHivesOnlyOfTheProductKey)
{
    const bool hadProductKey[] = {KeyExists(HKEY_CURRENT_USER, L"Software\\Kelvara"),
                                  KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Kelvara")};
    const String failed = L"It is not possible to delete the configuration data.";
    for (const Hive& hive : kHives) {
        SCOPED_TRACE(testing::PrintToString(String(hive.scope)));
        const String scope = hive.scope;
        UseRegKeyHome(scope + L";Software\\Kelvara");
        const String key = L"Software\\Kelvara\\" + TestKeyName();
        CreateKeyWithValue(hive.root, key, L"Run me");

        EXPECT_EQ(Process(L"REGKEYVALUE", scope + L";" + key), -1) << "two fields";
        EXPECT_EQ(MemoText(), Lines{});
        EXPECT_EQ(Process(L"REGKEYVALUE", scope + L";;Run me"), -1) << "an empty path is no key";
        EXPECT_EQ(MemoText(), Lines{kNotThere});
        EXPECT_EQ(Process(L"REGKEYVALUE", scope + L";" + key + L"\\missing;Run me"), -1);
        EXPECT_EQ(MemoText(), Lines{kNotThere});
        // A value of any other key stays, whatever the log says.
        const String victim = L"Software\\KelvaraTests\\" + TestKeyName();
        CreateKeyWithValue(hive.root, victim, L"Run me");
        EXPECT_EQ(Process(L"REGKEYVALUE", scope + L";" + victim + L";Run me"), -1);
        EXPECT_EQ(MemoText(), Lines{failed});
        EXPECT_TRUE(ValueExists(hive.root, victim, L"Run me"));
        RegDeleteTreeW(hive.root, L"Software\\KelvaraTests");

        EXPECT_EQ(Process(L"REGKEYVALUE", scope + L";" + key + L";Run me;d;extra"), 0);
        EXPECT_EQ(MemoText(), Lines{kRemoved});
        EXPECT_FALSE(ValueExists(hive.root, key, L"Run me"));
        EXPECT_EQ(Process(L"REGKEYVALUE", scope + L";" + key + L";Run me"), -1);
        EXPECT_EQ(MemoText(), Lines{failed});
        RegDeleteTreeW(hive.root, key.c_str());
    }
    // Any scope but exactly "meonly" names the machine hive.
    UseRegKeyHome(L"meonly;Software\\Kelvara");
    const String key = L"Software\\Kelvara\\" + TestKeyName();
    CreateKeyWithValue(HKEY_CURRENT_USER, key, L"v");
    EXPECT_EQ(Process(L"REGKEYVALUE", L"MeOnly;" + key + L";v"), -1);
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, key, L"v"));
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    for (int i = 0; i < 2; ++i)
        if (!hadProductKey[i]) RegDeleteKeyW(kHives[i].root, L"Software\\Kelvara");
}

TEST_F(RecordTest, RegistryKeyOnlyAtOrBelowTheProductKey)
{
    const bool hadProductKey[] = {KeyExists(HKEY_CURRENT_USER, L"Software\\Kelvara"),
                                  KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Kelvara")};
    for (const Hive& hive : kHives) {
        const String scope = hive.scope;
        SCOPED_TRACE(testing::PrintToString(scope));
        UseRegKeyHome(scope + L";Software\\Kelvara");
        const String key = L"Software\\Kelvara\\" + TestKeyName();
        CreateKeyWithValue(hive.root, key + L"\\sub", L"v");

        EXPECT_EQ(Process(L"REGKEY", scope), -1) << "one field";
        EXPECT_EQ(MemoText(), Lines{});
        EXPECT_EQ(Process(L"REGKEY", scope + L";"), -1);
        EXPECT_EQ(MemoText(), Lines{kNotThere});
        // Keys beside the product key stand for the hive's own (a log naming
        // "SOFTWARE" is tried in the end-to-end test, in a prefix of its own).
        const String victim = L"Software\\KelvaraTests\\" + TestKeyName();
        CreateKeyWithValue(hive.root, victim, L"v");
        const String other = hive.root == HKEY_CURRENT_USER ? L"allusers" : L"meonly";
        CreateKeyWithValue(hive.root == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key, L"v");
        for (const String& refused : {scope + L";" + victim, scope + L";Software\\KelvaraTests", scope + L";Software\\KelvaraX",
                                     scope + L";" + key + L"\\", other + L";" + key}) {
            EXPECT_EQ(Process(L"REGKEY", refused), -1) << testing::PrintToString(refused);
            EXPECT_EQ(MemoText(), Lines{L"It is not possible to delete the configuration data"});
        }
        EXPECT_TRUE(KeyExists(hive.root, key + L"\\sub"));
        EXPECT_TRUE(KeyExists(hive.root, victim));
        EXPECT_TRUE(KeyExists(hive.root == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key));
        RegDeleteTreeW(hive.root, L"Software\\KelvaraTests");
        RegDeleteTreeW(hive.root == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key.c_str());

        EXPECT_EQ(Process(L"REGKEY", scope + L";" + key), 0);
        EXPECT_EQ(MemoText(), Lines{kRemoved});
        EXPECT_FALSE(KeyExists(hive.root, key));
        EXPECT_EQ(Process(L"REGKEY", scope + L";" + key), -1);
        EXPECT_EQ(MemoText(), Lines{kNotThere});
    }
    for (int i = 0; i < 2; ++i)
        if (!hadProductKey[i]) RegDeleteKeyW(kHives[i].root, L"Software\\Kelvara");
    // A log that names another key as the product's own removes nothing.
    UseRegKeyHome(L"meonly;Software\\KelvaraTests");
    const String key = L"Software\\KelvaraTests\\" + TestKeyName();
    CreateKeyWithValue(HKEY_CURRENT_USER, key, L"v");
    EXPECT_EQ(Process(L"REGKEY", L"meonly;" + key), -1);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key));
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KelvaraTests");
}

// --- the Run value --------------------------------------------------------------

// After the records the server's auto-start value goes, from the install's
// hive, but only when it starts this installation's program; the other
// hive's value is never touched.
TEST_F(RecordTest, RunValueGoesOnlyWhenItStartsThisInstallation)
{
    const String program = Folder() + L"\\kelvara.exe";
    struct Case {
        std::optional<String> data;
        bool goes;
    };
    const Case cases[] = {
        {program, true},
        {L"\"" + program + L"\"", true},
        {Folder() + L"\\KELVARA.EXE", true},
        {std::nullopt, false},
        {Other() + L"\\kelvara.exe", false},
        {Folder() + L"\\other.exe", false},
        {L"\"" + program + L"\" /minimized", false},
        {L"\"" + program, false},
        {L"kelvara.exe", false},
        {L"", false},
    };
    for (const Hive& hive : kHives) {
        const String scope = hive.scope;
        UseRegKeyHome(scope + L";Software\\Kelvara");
        const HKEY other = hive.root == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        ScopedRunValue otherHive(other, program);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(scope + L": " + c.data.value_or(L"(none)")));
            ScopedRunValue value(hive.root, c.data);
            memo = std::make_unique<TxvMemo>(nullptr);
            EXPECT_EQ(RemoveRunValue(*log, memo.get()), 0);
            EXPECT_EQ(MemoText(), c.goes ? Lines{L"The startup configuration data has been removed"} : Lines{});
            EXPECT_EQ(RunData(hive.root), c.goes ? std::nullopt : c.data);
            EXPECT_EQ(RunData(other), program);
        }
    }
}

}  // namespace
