// TInstallLog::ProcessRecord: the removal of what one install-log record
// names, with its memo line.
#include <windows.h>

#include "framework/ioutils.h"
#include "framework/registry.h"
#include "support/filehelpers.h"
#include "support/textcompare.h"
#include "support/txvmemo_class.h"
#include "support/xorfile.h"
#include "uninstaller/installlog.h"
#include "uninstaller/recordguard.h"

namespace {

// The memo lines of one file kind, each followed by the record's value.
struct FileTexts {
    const wchar_t* missing;
    const wchar_t* deleted;
    const wchar_t* failed;
};

const FileTexts kFileTexts{L"The file not exists: ", L"File deleted: ", L"The file cannot be deleted: "};
const FileTexts kTextFileTexts{L"The text file not exists: ", L"Text file deleted: ",
                               L"The text file cannot be deleted: "};
const FileTexts kLnkTexts{L"The lnk file not exists: ", L"The lnk file deleted: ", L"The lnk file cannot be deleted: "};
const FileTexts kDatTexts{L"The dat file not exists: ", L"Dat file deleted: ", L"The dat file cannot be deleted: "};

const wchar_t kNoConfiguration[] = L"The configuration data does not exist for to be removed";
const wchar_t kConfigurationRemoved[] = L"The configuration data has been removed";

String CurrentFolder()
{
    wchar_t buffer[MAX_PATH * 2] = {};
    DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, buffer);
    return String(buffer, length);
}

int Note(TxvMemo* memo, const String& line, int result)
{
    memo->Lines()->Add(line);
    return result;
}

// full is the checked path; value is what the line shows. refused: the
// record names something no installer wrote, so it is not touched.
int RemoveFile(bool refused, const String& full, const String& value, const FileTexts& texts, TxvMemo* memo)
{
    if (refused) return Note(memo, texts.failed + value, -1);
    if (!FileExists(full)) return Note(memo, texts.missing + value, 0);
    if (!DeleteFileW(full.c_str())) return Note(memo, texts.failed + value, -1);
    return Note(memo, texts.deleted + value, 0);
}

int RemoveRegistryValue(const String& value, const String& regKeyHome, TxvMemo* memo)
{
    auto fields = SplitToStringList(value, L';');
    if (fields->Count() < 3) return -1;
    const String failed = L"It is not possible to delete the configuration data.";
    TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(ScopeRoot((*fields)[0]));
    const String& key = (*fields)[1];
    // An empty path would open the hive's root itself.
    if (key.empty()) return Note(memo, kNoConfiguration, -1);
    // Like keys, values only of the product's own key: the log may be forged.
    if (!IsProductKeyOrBelow((*fields)[0], key, regKeyHome)) return Note(memo, failed, -1);
    if (!registry.KeyExists(key)) return Note(memo, kNoConfiguration, -1);
    if (!registry.OpenKey(key, false)) return -1;
    int result = registry.DeleteValue((*fields)[2])
                     ? Note(memo, kConfigurationRemoved, 0)
                     : Note(memo, failed, -1);
    registry.CloseKey();
    return result;
}

int RemoveRegistryKey(const String& value, const String& regKeyHome, TxvMemo* memo)
{
    auto fields = SplitToStringList(value, L';');
    if (fields->Count() < 2) return -1;
    const String failed = L"It is not possible to delete the configuration data";
    const String& scope = (*fields)[0];
    const String& key = (*fields)[1];
    if (key.empty()) return Note(memo, kNoConfiguration, -1);
    if (!IsProductKeyOrBelow(scope, key, regKeyHome)) return Note(memo, failed, -1);
    TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(ScopeRoot(scope));
    if (!registry.KeyExists(key)) return Note(memo, kNoConfiguration, -1);
    return registry.DeleteKey(key) ? Note(memo, kConfigurationRemoved, 0) : Note(memo, failed, -1);
}

int RemoveDirectoryRecord(const String& value, TxvMemo* memo)
{
    if (!DirectoryExists(value)) return Note(memo, L"The directory " + value + L" not exists", -1);
    // The folder itself goes with the exit batch.
    DeleteDirectory(value);
    return Note(memo, L"The directory " + value + L" cannot removed", -1);
}

bool IsUninstallerName(const String& path)
{
    String name = path.substr(path.rfind(L'\\') == String::npos ? 0 : path.rfind(L'\\') + 1);
    return SameNameIgnoringCase(name, L"uninstall.exe");
}

}  // namespace

int TInstallLog::ProcessRecord(const String& kind, const String& value, TxvMemo* memo)
{
    auto is = [&kind](const wchar_t* name) { return SameLocaleText(kind, name); };
    const String here = CurrentFolder();
    String full;
    if (is(L"RESOURCE")) {
        bool inside = FileInFolder(value, here, Folder(), full);
        if (inside && FileExists(full) && IsUninstallerName(value))
            return Note(memo, L"The file " + value + L" will be deleted when you exit this uninstaller", 0);
        return RemoveFile(!inside, full, value, kFileTexts, memo);
    }
    // The ini and the shortcuts only where the installer puts them, by their own names.
    if (is(L"RESOURCEINI"))
        return RemoveFile(!FileInPlace(value, {L"kelvara.ini"}, IniFolders(), here, full), full, value, kFileTexts,
                          memo);
    if (is(L"TEXTFILE"))
        return RemoveFile(!FileInFolder(value, here, Folder(), full), full, value, kTextFileTexts, memo);
    if (is(L"LNKFILE"))
        return RemoveFile(!FileInPlace(value, ShortcutNames(), ShortcutFolders(), here, full), full, value, kLnkTexts,
                          memo);
    if (is(L"DATFILE"))
        return RemoveFile(!FileInFolder(value, here, Folder(), full), full, value, kDatTexts, memo);
    // The installer writes the bare name of the file beside the log.
    if (is(L"FILE"))
        return RemoveFile(!FileInFolder(value, Folder(), Folder(), full), full, value, kFileTexts, memo);
    if (is(L"REGKEYVALUE")) return RemoveRegistryValue(value, ValueOf(L"REGKEYHOME"), memo);
    if (is(L"DIRECTORY")) return RemoveDirectoryRecord(value, memo);
    if (is(L"REGKEY")) return RemoveRegistryKey(value, ValueOf(L"REGKEYHOME"), memo);
    return -1;
}
