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
        const int result = SaveStringsXored(lines, argv[1], TXorKey{});
        // Said on success too: the tests tell a run from a start Wine lost
        // by its output.
        std::fwprintf(stderr, L"makedat: %ls %ls\n", result == 0 ? L"wrote" : L"could not write", argv[1]);
        return result;
    } catch (const Exception& e) {
        std::fwprintf(stderr, L"makedat: %ls\n", e.Message().c_str());
        return 1;
    }
}
