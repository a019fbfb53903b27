#include "uninstaller/runvalue.h"

#include <windows.h>

#include "framework/ioutils.h"
#include "framework/registry.h"
#include "support/autostart.h"
#include "support/txvmemo_class.h"
#include "support/xorfile.h"
#include "uninstaller/installlog.h"
#include "uninstaller/recordguard.h"

namespace {

const wchar_t kProgram[] = L"kelvara.exe";

String Unquoted(const String& data)
{
    bool quoted = data.size() >= 2 && data.front() == L'"' && data.back() == L'"';
    return quoted ? data.substr(1, data.size() - 2) : data;
}

// True when data starts the kelvara.exe beside the log: a full path (no
// arguments) whose folder is the log's own.
bool NamesThisProgram(const String& data, const String& folder)
{
    const String path = Unquoted(data);
    String full;
    bool fullPath = TPath::GetPathRoot(path).size() >= 3;  // "C:\" or a share, not "C:x" or "\x"
    return fullPath && SameNameIgnoringCase(TPath::GetFileName(path), kProgram) &&
           FileInFolder(path, folder, folder, full);
}

}  // namespace

int RemoveRunValue(const TInstallLog& log, TxvMemo* memo)
{
    auto home = SplitToStringList(log.ValueOf(L"REGKEYHOME"), L';');
    // Without a scope the server never started, so it wrote no value.
    if (home->Count() != 2) return 0;
    TRegistry registry(KEY_QUERY_VALUE | KEY_SET_VALUE);
    registry.SetRootKey(ScopeRoot((*home)[0]));
    String data;
    try {
        if (registry.OpenKeyReadOnly(kAutoStartKey) && registry.ValueExists(kAutoStartValue))
            data = registry.ReadString(kAutoStartValue);
    } catch (const Exception&) {
        // Not a text: no program of ours wrote it.
    }
    if (!NamesThisProgram(data, log.Folder())) return 0;
    if (registry.OpenKey(kAutoStartKey, false) && registry.DeleteValue(kAutoStartValue)) {
        memo->Lines()->Add(L"The startup configuration data has been removed");
        return 0;
    }
    memo->Lines()->Add(L"It is not possible to delete the startup configuration data.");
    return -1;
}
