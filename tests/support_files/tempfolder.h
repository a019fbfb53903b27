#pragma once
// Temporary folders and code-page probes for the tests.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/ioutils.h"
#include "tests/common/temp_folder.h"

// A character the given code page has no equivalent for, so a path holding
// it cannot be written in that code page.
inline wchar_t CharMissingFrom(UINT codePage)
{
    for (wchar_t c : {L'\x4E2D', L'\x0436', L'\x03A9', L'\x05D0', L'\x0E01'}) {
        BOOL usedDefault = FALSE;
        char out[8];
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &c, 1, out, sizeof out, nullptr, &usedDefault);
        if (usedDefault) return c;
    }
    return 0;
}

// A non-ASCII letter the code page can write.
inline wchar_t NonAsciiLetterIn(UINT codePage)
{
    for (wchar_t c : {L'\x00E9', L'\x00FC', L'\x00F1', L'\x0436', L'\x03B1'}) {
        BOOL usedDefault = FALSE;
        char out[8];
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &c, 1, out, sizeof out, nullptr, &usedDefault);
        if (!usedDefault) return c;
    }
    return 0;
}
