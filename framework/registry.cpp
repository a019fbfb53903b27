#include "framework/registry.h"

#include <vector>

TRegistry::TRegistry(REGSAM access) : access_(access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY root) {
    CloseKey();
    rootKey_ = root;
}

bool TRegistry::OpenKey(const String& key, bool canCreate) {
    CloseKey();
    LONG result = canCreate ? RegCreateKeyExW(rootKey_, key.c_str(), 0, nullptr, 0, access_, nullptr, &currentKey_, nullptr)
                            : RegOpenKeyExW(rootKey_, key.c_str(), 0, access_, &currentKey_);
    if (result != ERROR_SUCCESS) currentKey_ = nullptr;
    return currentKey_ != nullptr;
}

bool TRegistry::OpenKeyReadOnly(const String& key) {
    CloseKey();
    if (RegOpenKeyExW(rootKey_, key.c_str(), 0, KEY_READ, &currentKey_) != ERROR_SUCCESS) currentKey_ = nullptr;
    return currentKey_ != nullptr;
}

bool TRegistry::KeyExists(const String& key) const {
    HKEY probe = nullptr;
    if (RegOpenKeyExW(rootKey_, key.c_str(), 0, KEY_READ, &probe) != ERROR_SUCCESS) return false;
    RegCloseKey(probe);
    return true;
}

bool TRegistry::DeleteKey(const String& key) {
    if (key.empty()) return false;  // would name the root itself
    return RegDeleteTreeW(rootKey_, key.c_str()) == ERROR_SUCCESS;
}

void TRegistry::CloseKey() {
    if (currentKey_) RegCloseKey(currentKey_);
    currentKey_ = nullptr;
}

bool TRegistry::ValueExists(const String& name) const {
    return currentKey_ && RegQueryValueExW(currentKey_, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

String TRegistry::ReadString(const String& name) const {
    DWORD type = 0;
    DWORD size = 0;
    if (!currentKey_ || RegQueryValueExW(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        throw Exception(L"Invalid registry data type for \"" + name + L"\"");
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(currentKey_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        throw Exception(L"Unable to read registry value \"" + name + L"\"");
    return String(buffer.data());
}

void TRegistry::WriteString(const String& name, const String& value) {
    DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    if (!currentKey_ || RegSetValueExW(currentKey_, name.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(value.c_str()), size) != ERROR_SUCCESS)
        throw Exception(L"Unable to write registry value \"" + name + L"\"");
}

bool TRegistry::DeleteValue(const String& name) {
    return currentKey_ && RegDeleteValueW(currentKey_, name.c_str()) == ERROR_SUCCESS;
}
