#include "framework/knownfolder.h"

#include "framework/ioutils.h"
#include "framework/testseam.h"

String KnownFolderPath(const KNOWNFOLDERID& id) {
    if (const auto& query = testseam::KnownFolderOverride())
        if (std::optional<String> answer = query(id)) return *answer;
    PWSTR path = nullptr;
    String folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        folder = TPath::DropTrailingSeparators(path);
    CoTaskMemFree(path);
    return folder;
}
