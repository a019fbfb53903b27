/*
 * Performs one install item by kind and writes its record line in "KIND=target" form to the log
 * and a progress line to the memo. The record is added only after the work has succeeded;
 * exceptions skip it. These record lines are what AddEarlierRecords later carries over from an
 * earlier log. Files of the installation folder go through SaveToInstallFolder, while the ini goes
 * under LOCALAPPDATA.
 */
#include "installer/installitems.h"

#include <windows.h>

#include "framework/environment.h"
#include "framework/ioutils.h"
#include "framework/memo.h"
#include "framework/registry.h"
#include "framework/streams.h"
#include "installer/hostkey.h"
#include "installer/installsettings.h"
#include "installer/installtarget.h"
#include "installer/shortcutmaker.h"
#include "support/textcompare.h"

namespace {

// The record and memo lines of a written file.
std::int32_t Written(const String& kind, const String& path, const String& memoText, TMemo* memo, TStrings* log) {
    log->Add(kind + L"=" + path);
    memo->Lines()->Add(memoText + path);
    return 0;
}

// Files of the installation folder are written into it only: see installtarget.h.
std::int32_t SaveInInstallFolder(TInstallSettings* settings, const String& kind, const String& name,
                                 TCustomMemoryStream& data, const String& memoText, TMemo* memo, TStrings* log) {
    const String folder = settings->GetInstallDirectory();
    // Saved before the record is written, so a save that throws leaves no record behind.
    SaveToInstallFolder(folder, settings->GetAllUsers(), name, data);
    return Written(kind, folder + L"\\" + name, memoText, memo, log);
}

std::int32_t SaveResourceFile(TInstallSettings* settings, const String& kind, const TResourceItem& item, TMemo* memo,
                              TStrings* log) {
    TResourceStream stream(nullptr, item.ResourceName, RT_RCDATA);
    // An all-users server cannot make its key beside itself: the program comes with it.
    if (settings->GetAllUsers() && item.FileName == settings->GetExeFileName())
        MakeAllUsersHostKey(settings->GetInstallDirectory());
    return SaveInInstallFolder(settings, kind, item.FileName, stream, L"Saving file:", memo, log);
}

// The ini goes to the installing account's own settings folder, whatever the scope.
std::int32_t SaveResourceIni(TInstallSettings* settings, const String& kind, const TResourceItem& item, TMemo* memo,
                             TStrings* log) {
    String folder = GetEnvironmentValue(L"LOCALAPPDATA") + L"\\" + settings->GetProductName();
    // The result is ignored: the check below decides, so a folder that already exists also passes.
    if (!DirectoryExists(folder)) CreateDirectoryW(folder.c_str(), nullptr);
    if (!DirectoryExists(folder)) {
        memo->Lines()->Add(L"Error creating directory " + folder);
        // A folder that cannot be made ends the item with -1, a memo line and no record.
        return -1;
    }
    const String path = folder + L"\\" + item.FileName;
    TResourceStream stream(nullptr, item.ResourceName, RT_RCDATA);
    stream.SaveToFile(path);
    return Written(kind, path, L"Saving file:", memo, log);
}

std::int32_t SaveTextFile(TInstallSettings* settings, const String& kind, const TTextFileItem& item, TMemo* memo,
                          TStrings* log) {
    TMemoryStream text;
    // The lines are encoded as UTF-8 into memory first, then written through the same
    // install-folder path as carried files.
    item.Lines->SaveToStream(text, TEncoding::UTF8());
    return SaveInInstallFolder(settings, kind, item.FileName, text, L"Saving text file:", memo, log);
}

std::int32_t CreateShortcut(const String& kind, const TShortcutItem& item, TMemo* memo, TStrings* log) {
    auto* maker = new TShortcutMaker();
    std::int32_t result = maker->CreateShellLink(item.LinkPath, item.Target, item.Description, item.IconFile,
                                                 item.IconIndex, item.WorkingDirectory);
    maker->Release();
    delete maker;
    // Any non-zero result from the shell link counts as failure, with no record and no memo line.
    if (result != 0) return -1;
    log->Add(kind + L"=" + item.LinkPath);
    memo->Lines()->Add(L"Shortcut created:" + item.LinkPath);
    return 0;
}

std::int32_t WriteRegistryValue(TInstallSettings* settings, const String& kind, const TRegistryValueItem& item,
                                TMemo* memo, TStrings* log) {
    TRegistry registry(KEY_ALL_ACCESS);
    bool allUsers = settings->GetAllUsers();
    // The scope chooses the hive: all-users writes under HKEY_LOCAL_MACHINE and per-user under
    // HKEY_CURRENT_USER.
    registry.SetRootKey(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
    // OpenKey is told to create missing keys; a key that cannot be opened or created fails the
    // item.
    if (!registry.OpenKey(item.Key, true)) return -1;
    registry.WriteString(item.ValueName, item.Value);
    registry.CloseKey();
    // The scope is kept in the record so the value can be found again, e.g.
    // "REGKEYVALUE=allusers;Software\X;Path;C:\X".
    log->Add(kind + (allUsers ? L"=allusers;" : L"=meonly;") + item.Key + L";" + item.ValueName + L";" + item.Value);
    memo->Lines()->Add(L"Write software config");
    return 0;
}

}  // namespace

std::int32_t PerformInstallItem(TInstallSettings* settings, const String& kind, void* item, TMemo* memo, TStrings* log) {
    if (SameLocaleText(kind, L"RESOURCE"))
        return SaveResourceFile(settings, kind, *static_cast<TResourceItem*>(item), memo, log);
    if (SameLocaleText(kind, L"RESOURCEINI"))
        return SaveResourceIni(settings, kind, *static_cast<TResourceItem*>(item), memo, log);
    if (SameLocaleText(kind, L"TEXTFILE"))
        return SaveTextFile(settings, kind, *static_cast<TTextFileItem*>(item), memo, log);
    if (SameLocaleText(kind, L"LNKFILE")) return CreateShortcut(kind, *static_cast<TShortcutItem*>(item), memo, log);
    if (SameLocaleText(kind, L"REGKEYVALUE"))
        return WriteRegistryValue(settings, kind, *static_cast<TRegistryValueItem*>(item), memo, log);
    // Icon items carry the installer's icon only: success with no work, no memo line and no
    // record.
    if (SameLocaleText(kind, L"RESOURCEICON")) return 0;
    // An unrecognized kind fails like a failed item.
    return -1;
}
