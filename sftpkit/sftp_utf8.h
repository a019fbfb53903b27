#pragma once
// Strict UTF-8 <-> UTF-16: malformed input is refused, never replaced.
#include <string>
#include <string_view>

namespace sftp {

// False on overlong forms, surrogates, code points above U+10FFFF, truncation.
bool Utf8ToUtf16(std::string_view in, std::wstring& out);
// False on unpaired surrogates.
bool Utf16ToUtf8(std::wstring_view in, std::string& out);

}  // namespace sftp
