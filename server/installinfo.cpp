#include "framework/classes.h"
#include "framework/ioutils.h"
#include "framework/streams.h"
#include "server/appsettings.h"
#include "support/textcompare.h"
#include "support/twostringlist.h"
#include "support/xorfile.h"

int TAppSettings::LoadInstallInfo(const String& path) {
    if (!FileExists(path)) return -2;

    TXorKey key;
    TStringList lines;
    {
        TMemoryStream stream;
        stream.LoadFromFile(path);
        XorMemoryStream(stream, key);
        stream.SetPosition(0);
        lines.LoadFromStream(stream);
    }
    auto pairs = TPkTwoStringList::FromStrings(lines, L'=');
    int index = pairs->IndexOfKey(L"REGKEYHOME");
    if (index < 0) return -1;

    auto fields = SplitToStringList(pairs->GetValue(index), L';');
    if (fields->Count() != 2) return -1;

    RegistryRoot = SameLocaleText(fields->Get(0), L"allusers") ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    RegistryKey = fields->Get(1);
    return 0;
}
