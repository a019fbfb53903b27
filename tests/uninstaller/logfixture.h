#pragma once
// Install logs as the installer lays them out, written with the scrambled
// file writer, and a look at a memo's lines.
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
