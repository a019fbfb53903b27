#include "uninstaller/removalscope.h"

#include "framework/foldertrust.h"
#include "framework/owners.h"
#include "support/msgbox.h"
#include "uninstaller/installlog.h"
#include "uninstaller/program.h"

bool InstalledForAllUsers(const TInstallLog& log)
{
    return log.ValueOf(L"INSTALLFORALLUSERS") == L"True";
}

String RemovalVerb(const TInstallLog& log)
{
    return InstalledForAllUsers(log) ? L"runas" : L"open";
}

void RefuseAChangeableFolder(const TInstallLog& log, const String& folder, const String& title)
{
    // Elevated, whatever the log says: the log lies in the folder being judged.
    if (!InstalledForAllUsers(log) && !ProcessIsElevated()) return;
    // By handle: the folder this program was started from, as it is now.
    UniqueHandle handle(OpenFolderNoFollow(folder));
    const FolderVerdict verdict = CheckFolderTrust(handle ? handle.get() : INVALID_HANDLE_VALUE, folder);
    if (verdict.trust == FolderTrust::Trusted) return;
    TMsgBox* box = NewMsgBox();
    box->ShowOk(title, L"The directory: " + (verdict.folder.empty() ? folder : verdict.folder) +
                           L" can be changed by other users of this computer, so nothing was removed.");
    box->Release();
    delete box;
    EndProcess(-1);
}
