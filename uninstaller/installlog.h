#pragma once
// The uninstaller's view of the install log uninstall.dat: its records in
// file order, a flag for a removal that ran to its end, and the removal of
// what one record names.
#include <cstdint>
#include <memory>

#include "framework/sysutils.h"
#include "support/twostringlist.h"
#include "support/xorfile.h"

class TxvMemo;

class TInstallLog {
public:
    // Loads the file at once; EFOpenError when it cannot be opened.
    TInstallLog(const String& fileName, std::uint8_t key);
    ~TInstallLog();
    TInstallLog(const TInstallLog&) = delete;
    TInstallLog& operator=(const TInstallLog&) = delete;

    // Every line of the file becomes a record, split at its first "=".
    int Load();
    int Clear();

    String GetFileName() const { return FileName; }
    int Count() const { return Entries->GetCount(); }
    String NameAt(int index) const { return Entries->GetKey(index); }
    String ValueAt(int index) const { return Entries->GetValue(index); }
    // Value of the first record of that kind; "" when there is none.
    String ValueOf(const String& kind) const;
    bool GetFinished() const { return Finished; }
    int SetFinished(bool finished);

    // Removes what the record names and adds at most one line to the memo;
    // 0 when done (a file already gone included), -1 otherwise. Records that
    // name something no installer could have written are refused with their
    // kind's failure line.
    int ProcessRecord(const String& kind, const String& value, TxvMemo* memo);

    // The folder the log lies in: file records must name files inside it.
    String Folder() const;

private:
    String FileName;
    std::unique_ptr<TXorKey> Key;
    std::unique_ptr<TPkTwoStringList> Entries;
    bool Finished = false;
};
