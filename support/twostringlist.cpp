/*
 * Keeps key/value pairs as heap TStringPair objects in the TLinkedList held by items_, and PairAt
 * casts each stored item back to a pair. Pairs are created by Add, Insert and Clone, and deleted
 * by Delete or through FreePairs in Clear, MoveFrom and the destructor. IndexOf and sorting
 * compare keys or values with the locale helpers.
 */
#include "support/twostringlist.h"

#include "support/textcompare.h"

TPkTwoStringList::TPkTwoStringList() : items_(std::make_unique<TLinkedList>()) {}

TPkTwoStringList::TPkTwoStringList(const String& key, const String& value) : TPkTwoStringList()
{
    Add(key, value);
}

TPkTwoStringList::TPkTwoStringList(const TStrings& lines, wchar_t separator) : TPkTwoStringList()
{
    for (int i = 0, count = lines.Count(); i < count; ++i) {
        String line = lines.Get(i);
        // find takes the first separator, so "a=b=c" gives the key "a" and the value "b=c".
        std::size_t p = line.find(separator);
        // A line ending in its only separator ("NAME=") is a key with an empty
        // value like every other line: the separator never stays in the key.
        if (p == String::npos) Add(line, String());
        else Add(line.substr(0, p), line.substr(p + 1));
    }
}

std::unique_ptr<TPkTwoStringList> TPkTwoStringList::FromStrings(const TStrings& lines, wchar_t separator)
{
    return std::make_unique<TPkTwoStringList>(lines, separator);
}

TPkTwoStringList::~TPkTwoStringList()
{
    FreePairs(*items_);
}

void TPkTwoStringList::FreePairs(TLinkedList& list)
{
    while (!list.IsEmpty()) delete static_cast<TStringPair*>(list.RemoveFirst());
}

TStringPair* TPkTwoStringList::PairAt(int i) const
{
    // GetKey, GetValue and Delete treat a null result from here as an index out of range.
    return static_cast<TStringPair*>(items_->ItemByPos(i));
}

int TPkTwoStringList::Add(const String& key, const String& value)
{
    return items_->Add(new TStringPair(key, value));
}

int TPkTwoStringList::Insert(int i, const String& key, const String& value)
{
    // An index equal to the count is refused, so Insert cannot append; Add does that.
    if (i < 0 || i >= GetCount()) return -1;
    return items_->Insert(i, new TStringPair(key, value));
}

int TPkTwoStringList::Delete(int i)
{
    // The pair is fetched before the linked list drops it, so that it can still be deleted
    // afterwards.
    TStringPair* pair = PairAt(i);
    if (pair == nullptr) return -1;
    items_->Delete(i);
    delete pair;
    return 0;
}

int TPkTwoStringList::Clear()
{
    FreePairs(*items_);
    return items_->Clear();
}

int TPkTwoStringList::Exchange(int a, int b)
{
    return items_->Exchange(a, b);
}

String TPkTwoStringList::GetKey(int i) const
{
    TStringPair* pair = PairAt(i);
    return pair != nullptr ? pair->Key : String();
}

String TPkTwoStringList::GetValue(int i) const
{
    TStringPair* pair = PairAt(i);
    return pair != nullptr ? pair->Value : String();
}

String TPkTwoStringList::GetString(int kind, int i) const
{
    return kind == 1 ? GetValue(i) : GetKey(i);
}

int TPkTwoStringList::IndexOf(int kind, const String& text) const
{
    for (int i = 0, count = GetCount(); i < count; ++i) {
        const TStringPair* pair = PairAt(i);
        if (SameLocaleText(kind == 1 ? pair->Value : pair->Key, text)) return i;
    }
    return -1;
}

int TPkTwoStringList::SortBy(int kind)
{
    int n = GetCount();
    // Exchange sort: position i takes every later element that compares lower. For b, c, a: i=0
    // swaps with a, giving a, c, b; then i=1 swaps, giving a, b, c.
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j)
            if (CompareLocaleText(GetString(kind, i), GetString(kind, j)) > 0) Exchange(i, j);
    return 0;
}

int TPkTwoStringList::FillNumbered(int n)
{
    for (int k = 0; k < n; ++k) Add(std::to_wstring(k), std::to_wstring(k));
    return 0;
}

int TPkTwoStringList::MoveFrom(TPkTwoStringList* other)
{
    if (other == nullptr || other == this) return -1;
    FreePairs(*items_);
    return items_->MoveFrom(other->items_.get());
}

int TPkTwoStringList::AppendFrom(TPkTwoStringList* other)
{
    if (other == nullptr || other == this) return -1;
    return items_->AppendList(other->items_.get());
}

std::unique_ptr<TPkTwoStringList> TPkTwoStringList::Clone() const
{
    auto copy = std::make_unique<TPkTwoStringList>();
    for (int i = 0, count = GetCount(); i < count; ++i) {
        const TStringPair* pair = PairAt(i);
        // Add makes fresh pairs, so the copy and the original share no TStringPair.
        copy->Add(pair->Key, pair->Value);
    }
    return copy;
}
