#pragma once
// Install logs as the installer lays them out, written with the scrambled
// file writer, a look at a memo's lines, and the server's Run value.
#include <windows.h>

#include <optional>
#include <vector>

#include "framework/sysutils.h"
#include "support/xorfile.h"

class TxvMemo;

struct InstallShape {
    String folder;      // installation folder
    String iniPath;     // where the default ini went
    bool allUsers = false;
    std::vector<String> shortcuts;  // LNKFILE values, in order
};

// The lines the installer writes for that install: 11 without shortcuts.
std::vector<String> InstallLogLines(const InstallShape& shape);
void WriteLog(const String& path, const std::vector<String>& lines, std::uint8_t key = ScrambleKey);
std::vector<String> MemoLines(const TxvMemo& memo);

// The data of the Run value "kelvara" of a hive; none when it is missing.
std::optional<String> RunData(HKEY root);

// Sets the Run value "kelvara" (deletes it for none) while it lives, then
// puts back what was there.
class ScopedRunValue {
public:
    ScopedRunValue(HKEY root, const std::optional<String>& data);
    ~ScopedRunValue();
    ScopedRunValue(const ScopedRunValue&) = delete;
    ScopedRunValue& operator=(const ScopedRunValue&) = delete;

private:
    HKEY root_;
    std::optional<String> saved_;
};
