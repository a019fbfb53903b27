#pragma once
// UTF-8 (the SSH wire and our files) to and from UTF-16 (the program's text).
#include <cstddef>
#include <string>

// Invalid sequences become U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

// Text a client chose, fit for one log line: control characters (CR, LF, and
// the like, also the Unicode line breaks and direction overrides) become
// visible escapes such as \r, \n, \x1B or \u202E, and the result holds at most
// `maxLength` characters (a cut text ends in "...").
constexpr size_t kLogTextLength = 1024;
std::wstring LogSafeText(const std::wstring& text, size_t maxLength = kLogTextLength);
