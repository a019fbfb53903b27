#pragma once
// Putting a text on the clipboard.
#include "framework/sysutils.h"

// Hands the text to the platform's clipboard service; does nothing on a
// platform without one. Always 0; a clipboard that cannot be written
// raises EClipboardException.
int SetClipboardText(const String& text);
