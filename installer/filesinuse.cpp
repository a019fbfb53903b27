/*
 * Lists the names the install run will replace and probes each under the folder for another
 * program's open handle. The probe asks for exclusive write access and opens only existing files,
 * so nothing is created or changed.
 */
#include "installer/filesinuse.h"

#include <windows.h>

#include "framework/owners.h"
#include "installer/installitems.h"
#include "installer/installsettings.h"
#include "support/textcompare.h"

std::vector<String> ReplacedFileNames(const TInstallSettings& settings) {
    std::vector<String> names;
    const TKeyedList* items = settings.GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        const String kind = items->GetKey(i);
        if (SameLocaleText(kind, L"RESOURCE"))
            names.push_back(static_cast<const TResourceItem*>(items->GetObject(i))->FileName);
        else if (SameLocaleText(kind, L"TEXTFILE"))
            names.push_back(static_cast<const TTextFileItem*>(items->GetObject(i))->FileName);
    }
    // The install log and the data file are rewritten by the run as well, so they are probed after
    // the items' files.
    names.push_back(settings.GetInstallLogFileName());
    names.push_back(settings.GetDatFileName());
    return names;
}

String FirstFileInUse(const String& folder, const std::vector<String>& names) {
    for (const String& name : names) {
        const String path = folder + L"\\" + name;
        // A link in the name's place is opened itself, never what it leads to.
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        // Read at once, before the handle's destructor or any later call can overwrite the error.
        const DWORD error = GetLastError();
        // An existing file that opened with no sharing is not held by anyone; its handle closes at
        // the end of the loop pass.
        if (file) continue;
        // Other failures, such as a missing file or denied access, do not count as in use.
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return path;
    }
    return {};
}
