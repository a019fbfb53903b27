#pragma once
// Install items: the records behind the entries of the settings object's
// item list (the entry's key is the item's kind) and the one function that
// performs an item.
#include <cstdint>

#include "framework/classes.h"
#include "framework/sysutils.h"

class TInstallSettings;
class TMemo;

// A carried data resource written as a file (RESOURCE, RESOURCEINI).
struct TResourceItem {
    TResourceItem(const String& resourceName, const String& fileName) : ResourceName(resourceName), FileName(fileName) {}
    String ResourceName;
    String FileName;
};

// The installer's icon (RESOURCEICON): carried, never written.
struct TIconItem {
    TIconItem(const String& resourceName, const String& fileName) : ResourceName(resourceName), FileName(fileName) {}
    String ResourceName;
    String FileName;
};

struct TShortcutItem {
    TShortcutItem(const String& linkPath, const String& target, const String& description, const String& iconFile,
                  std::int32_t iconIndex, const String& workingDirectory)
        : LinkPath(linkPath), Target(target), Description(description), IconFile(iconFile), IconIndex(iconIndex),
          WorkingDirectory(workingDirectory) {}
    String LinkPath;
    String Target;
    String Description;
    String IconFile;
    std::int32_t IconIndex;
    String WorkingDirectory;
};

// Lines saved as a UTF-8 text file in the install folder (TEXTFILE). The
// item does not own the list.
struct TTextFileItem {
    TTextFileItem(TStrings* lines, const String& fileName) : Lines(lines), FileName(fileName) {}
    TStrings* Lines;
    String FileName;
};

struct TRegistryValueItem {
    TRegistryValueItem(const String& key, const String& valueName, const String& value)
        : Key(key), ValueName(valueName), Value(value) {}
    String Key;
    String ValueName;
    String Value;
};

// Performs one item: its work, at most one memo line and, on success, its
// record line in log. 0 done, -1 failed or an unknown kind. Exceptions of
// the work (a resource or file that cannot be written) pass to the caller.
std::int32_t PerformInstallItem(TInstallSettings* settings, const String& kind, void* item, TMemo* memo, TStrings* log);
