#pragma once
// Text in an 8-bit Windows code page, only when every character has an
// exact equivalent there (no best-fit look-alikes).
#include <windows.h>

#include <string>

#include "framework/sysutils.h"

// codePage is a real code page number (GetACP(), GetOEMCP()), not CP_ACP.
// False (bytes empty) when some character cannot be written in the code page.
bool ConvertToCodePage(const String& text, UINT codePage, std::string& bytes);
