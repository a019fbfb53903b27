#pragma once
// The registry: one key of one root at a time, strings only.
#include <windows.h>

#include "framework/sysutils.h"

class TRegistry {
public:
    explicit TRegistry(REGSAM access = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return rootKey_; }
    void SetRootKey(HKEY root);

    bool OpenKey(const String& key, bool canCreate);
    bool OpenKeyReadOnly(const String& key);
    bool KeyExists(const String& key) const;
    void CloseKey();
    // Deletes the key with all its subkeys and values (relative to the root).
    bool DeleteKey(const String& key);

    // These need an open key.
    bool ValueExists(const String& name) const;
    // Raises Exception when the value is missing or no string.
    String ReadString(const String& name) const;
    void WriteString(const String& name, const String& value);
    bool DeleteValue(const String& name);

private:
    HKEY rootKey_ = HKEY_CURRENT_USER;
    HKEY currentKey_ = nullptr;
    REGSAM access_;
};
