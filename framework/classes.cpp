#include "framework/classes.h"

#include <windows.h>

// ---- TStrings ----------------------------------------------------------------

void TStrings::CheckIndex(int index, int limit)
{
    if (index < 0 || index >= limit)
        throw EStringListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
}

int TStrings::Add(const String& text)
{
    int index = Count();
    Insert(index, text);
    return index;
}

void TStrings::AddStrings(const TStrings& lines)
{
    // Counted first, so adding a list to itself doubles it once.
    int count = lines.Count();
    for (int i = 0; i < count; ++i) Add(lines.Get(i));
}

String TStrings::Text() const
{
    String text;
    for (int i = 0, count = Count(); i < count; ++i) {
        text += Get(i);
        text += L"\r\n";
    }
    return text;
}

void TStrings::SetText(const String& text)
{
    Clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == String::npos) {
            Add(text.substr(start));
            break;
        }
        Add(text.substr(start, end - start));
        start = end + (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n' ? 2 : 1);
    }
}

int TStrings::IndexOf(const String& text) const
{
    for (int i = 0, count = Count(); i < count; ++i) {
        String line = Get(i);
        if (line.empty() || text.empty()) {
            if (line.empty() && text.empty()) return i;
            continue;
        }
        if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, line.c_str(), static_cast<int>(line.size()),
                           text.c_str(), static_cast<int>(text.size())) == CSTR_EQUAL)
            return i;
    }
    return -1;
}

void TStrings::LoadFromStream(TStream& stream, const TEncoding* encoding)
{
    std::int64_t remaining = stream.Size() - stream.Position();
    TBytes bytes(static_cast<std::size_t>(remaining > 0 ? remaining : 0));
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    std::size_t markLength = TEncoding::GetBufferEncoding(bytes, encoding);
    SetText(encoding->GetString(bytes, markLength, bytes.size() - markLength));
}

void TStrings::SaveToStream(TStream& stream, const TEncoding* encoding) const
{
    if (encoding == nullptr) encoding = TEncoding::Default();
    if (writeBOM_) {
        TBytes mark = encoding->GetPreamble();
        stream.WriteBuffer(mark.data(), static_cast<std::int64_t>(mark.size()));
    }
    TBytes bytes = encoding->GetBytes(Text());
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TStrings::LoadFromFile(const String& fileName, const TEncoding* encoding)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file, encoding);
}

void TStrings::SaveToFile(const String& fileName, const TEncoding* encoding) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file, encoding);
}

// ---- TStringList ---------------------------------------------------------

String TStringList::Get(int index) const
{
    CheckIndex(index, Count());
    return lines_[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, const String& text)
{
    CheckIndex(index, Count());
    lines_[static_cast<std::size_t>(index)] = text;
}

void TStringList::Insert(int index, const String& text)
{
    CheckIndex(index, Count() + 1);
    lines_.insert(lines_.begin() + index, text);
}

void TStringList::Delete(int index)
{
    CheckIndex(index, Count());
    lines_.erase(lines_.begin() + index);
}
