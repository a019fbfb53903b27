#include "support/clipboardhelpers.h"

#include "framework/clipboard.h"

int SetClipboardText(const String& text)
{
    if (IClipboardService* service = ClipboardService()) service->SetClipboard(text);
    return 0;
}
