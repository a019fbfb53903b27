#include "uninstaller/installlog.h"

#include "framework/classes.h"
#include "framework/ioutils.h"
#include "uninstaller/txvmemorystream_class.h"

TInstallLog::TInstallLog(const String& fileName, std::uint8_t key)
    : FileName(fileName), Key(std::make_unique<TXorKey>(TXorKey{key})),
      Entries(std::make_unique<TPkTwoStringList>())
{
    Load();
}

TInstallLog::~TInstallLog() = default;

int TInstallLog::Load()
{
    TStringList lines;
    {
        TxvMemoryStream stream;
        stream.LoadFromFile(FileName);
        stream.XorContent(Key.get());
        // The installer always writes a UTF-8 mark; without one the ANSI
        // code page applies.
        lines.LoadFromStream(stream);
    }
    std::unique_ptr<TPkTwoStringList> parsed = TPkTwoStringList::FromStrings(lines, L'=');
    Entries->Clear();
    std::unique_ptr<TPkTwoStringList> copies = parsed->Clone();
    Entries->AppendFrom(copies.get());
    parsed->Clear();
    return 0;
}

int TInstallLog::Clear()
{
    FileName.clear();
    Entries->Clear();
    return 0;
}

String TInstallLog::ValueOf(const String& kind) const
{
    int index = Entries->IndexOfKey(kind);
    return index < 0 ? String() : Entries->GetValue(index);
}

int TInstallLog::SetFinished(bool finished)
{
    Finished = finished;
    return 0;
}

String TInstallLog::Folder() const
{
    return TPath::GetDirectoryName(FileName);
}
