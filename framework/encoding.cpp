#include "framework/encoding.h"

#include <algorithm>

#include <windows.h>

namespace {

const TBytes Utf8Mark{0xEF, 0xBB, 0xBF};
const TBytes Utf16LEMark{0xFF, 0xFE};
const TBytes Utf16BEMark{0xFE, 0xFF};

TBytes ToCodePage(UINT codePage, const String& text)
{
    if (text.empty()) return {};
    int length = static_cast<int>(text.size());
    int size = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    TBytes bytes(static_cast<std::size_t>(std::max(size, 0)));
    if (size > 0)
        WideCharToMultiByte(codePage, 0, text.data(), length, reinterpret_cast<char*>(bytes.data()), size,
                            nullptr, nullptr);
    return bytes;
}

String FromCodePage(UINT codePage, const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0) return {};
    const char* source = reinterpret_cast<const char*>(bytes);
    int length = static_cast<int>(count);
    int size = MultiByteToWideChar(codePage, 0, source, length, nullptr, 0);
    String text(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    if (size > 0) MultiByteToWideChar(codePage, 0, source, length, text.data(), size);
    return text;
}

} // namespace

const TEncoding* TEncoding::UTF8()
{
    static const TEncoding encoding(Kind::Utf8);
    return &encoding;
}

const TEncoding* TEncoding::Unicode()
{
    static const TEncoding encoding(Kind::Utf16LE);
    return &encoding;
}

const TEncoding* TEncoding::BigEndianUnicode()
{
    static const TEncoding encoding(Kind::Utf16BE);
    return &encoding;
}

const TEncoding* TEncoding::ANSI()
{
    static const TEncoding encoding(Kind::Ansi);
    return &encoding;
}

const TEncoding* TEncoding::ASCII()
{
    static const TEncoding encoding(Kind::Ascii);
    return &encoding;
}

const TEncoding* TEncoding::Default()
{
    return ANSI();
}

TBytes TEncoding::GetPreamble() const
{
    switch (kind_) {
    case Kind::Utf8: return Utf8Mark;
    case Kind::Utf16LE: return Utf16LEMark;
    case Kind::Utf16BE: return Utf16BEMark;
    default: return {};
    }
}

TBytes TEncoding::GetBytes(const String& text) const
{
    switch (kind_) {
    case Kind::Utf8: return ToCodePage(CP_UTF8, text);
    case Kind::Ansi: return ToCodePage(CP_ACP, text);
    case Kind::Ascii: {
        TBytes bytes;
        bytes.reserve(text.size());
        for (wchar_t c : text) bytes.push_back(c < 0x80 ? static_cast<std::uint8_t>(c) : '?');
        return bytes;
    }
    case Kind::Utf16LE:
    case Kind::Utf16BE: {
        TBytes bytes;
        bytes.reserve(text.size() * 2);
        bool little = kind_ == Kind::Utf16LE;
        for (wchar_t c : text) {
            auto low = static_cast<std::uint8_t>(c & 0xFF);
            auto high = static_cast<std::uint8_t>((c >> 8) & 0xFF);
            bytes.push_back(little ? low : high);
            bytes.push_back(little ? high : low);
        }
        return bytes;
    }
    }
    return {};
}

String TEncoding::GetString(const TBytes& bytes) const
{
    return GetString(bytes.data(), bytes.size());
}

String TEncoding::GetString(const TBytes& bytes, std::size_t index, std::size_t count) const
{
    if (index >= bytes.size()) return {};
    return GetString(bytes.data() + index, std::min(count, bytes.size() - index));
}

String TEncoding::GetString(const std::uint8_t* bytes, std::size_t count) const
{
    switch (kind_) {
    case Kind::Utf8: return FromCodePage(CP_UTF8, bytes, count);
    case Kind::Ansi: return FromCodePage(CP_ACP, bytes, count);
    case Kind::Ascii: {
        String text;
        text.reserve(count);
        for (std::size_t i = 0; i < count; ++i) text.push_back(bytes[i] < 0x80 ? bytes[i] : L'?');
        return text;
    }
    case Kind::Utf16LE:
    case Kind::Utf16BE: {
        String text;
        text.reserve(count / 2);
        bool little = kind_ == Kind::Utf16LE;
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            unsigned first = bytes[i], second = bytes[i + 1];
            text.push_back(static_cast<wchar_t>(little ? first | (second << 8) : (first << 8) | second));
        }
        return text;
    }
    }
    return {};
}

bool TEncoding::StartsWithPreamble(const TBytes& buffer) const
{
    TBytes mark = GetPreamble();
    return !mark.empty() && buffer.size() >= mark.size() && std::equal(mark.begin(), mark.end(), buffer.begin());
}

std::size_t TEncoding::GetBufferEncoding(const TBytes& buffer, const TEncoding*& encoding,
                                         const TEncoding* defaultEncoding)
{
    if (encoding != nullptr) return encoding->StartsWithPreamble(buffer) ? encoding->GetPreamble().size() : 0;
    for (const TEncoding* candidate : {UTF8(), Unicode(), BigEndianUnicode()}) {
        if (candidate->StartsWithPreamble(buffer)) {
            encoding = candidate;
            return candidate->GetPreamble().size();
        }
    }
    encoding = defaultEncoding;
    return 0;
}
