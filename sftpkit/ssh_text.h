#pragma once
// UTF-8 (the SSH wire and our files) to and from UTF-16 (the program's text).
#include <string>

// Invalid sequences become U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
