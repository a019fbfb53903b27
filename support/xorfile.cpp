/*
 * Turns string lists into XOR-scrambled UTF-8 streams and files and back, and splits text into
 * lists or pairs. Saving encodes first and then XORs, while loading XORs the file's bytes first
 * and then decodes them.
 */
#include "support/xorfile.h"

#include "framework/ioutils.h"
#include "support/textcompare.h"

std::unique_ptr<TMemoryStream> StringsToXorStream(const TStrings& lines, const TXorKey& key)
{
    auto stream = std::make_unique<TMemoryStream>();
    lines.SaveToStream(*stream, TEncoding::UTF8());
    XorMemoryStream(*stream, key);
    return stream;
}

int SaveStringsXored(const TStrings& lines, const String& fileName, const TXorKey& key)
{
    // The temporary stream is freed at the end of this statement, after the file has been written.
    StringsToXorStream(lines, key)->SaveToFile(fileName);
    return 0;
}

int LoadStringsXored(const String& fileName, TStrings& lines, const TXorKey& key)
{
    if (!FileExists(fileName)) return -1;
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    XorMemoryStream(stream, key);
    lines.LoadFromStream(stream, TEncoding::UTF8());
    return 0;
}

int XorMemoryStream(TMemoryStream& stream, const TXorKey& key)
{
    std::uint8_t* bytes = stream.Memory();
    // Every byte is XORed with the same key byte, so running this twice restores the content; an
    // empty stream is left as it is.
    for (std::int64_t i = 0, size = stream.Size(); i < size; ++i) bytes[i] ^= key.Value;
    return 0;
}

std::unique_ptr<TStringList> SplitToStringList(const String& text, wchar_t separator)
{
    auto parts = std::make_unique<TStringList>();
    const String separatorText(1, separator);
    String part;
    for (std::size_t i = 0; i < text.size(); ++i) {
        String character(1, text[i]);
        // When the last character is a separator, one more empty part follows: "a;" gives "a" and
        // then "".
        bool last = i + 1 == text.size();
        if (SameLocaleText(character, separatorText)) {
            parts->Add(part);
            part.clear();
            if (last) parts->Add(String());
        } else {
            part += character;
            if (last) parts->Add(part);
        }
    }
    return parts;
}

std::unique_ptr<TPkTwoStringList> StringListToPairs(const TStrings& lines, wchar_t separator)
{
    return TPkTwoStringList::FromStrings(lines, separator);
}
