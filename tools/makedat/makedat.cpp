// Writes its arguments, one line each, as a scrambled key=value file:
//   makedat.exe <file> SOFTWARENAME=Kelvara ... REGKEYHOME=meonly;Software\Kelvara
#include <cstdio>

#include "framework/classes.h"
#include "support/xorfile.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: makedat <file> <line>...\n");
        return 2;
    }
    try {
        TStringList lines;
        for (int i = 2; i < argc; ++i) lines.Add(argv[i]);
        return SaveStringsXored(lines, argv[1], TXorKey{});
    } catch (const Exception& e) {
        std::fwprintf(stderr, L"makedat: %ls\n", e.Message().c_str());
        return 1;
    }
}
