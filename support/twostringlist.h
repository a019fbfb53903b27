#pragma once
// Ordered list of key/value pairs on the linked list; built from key=value
// lines and searched by key. Keys need not be unique: lookups find the first.
#include <memory>

#include "framework/classes.h"
#include "framework/sysutils.h"
#include "support/linkedlist.h"

struct TStringPair {
    TStringPair(const String& key, const String& value) : Key(key), Value(value) {}
    String Key;
    String Value;
};

class TPkTwoStringList {
public:
    TPkTwoStringList();
    TPkTwoStringList(const String& key, const String& value);
    // One pair per line, split at the first separator: the key is the text
    // before it, the value the text after it (a line without one is all key).
    // Nothing is trimmed.
    TPkTwoStringList(const TStrings& lines, wchar_t separator);
    static std::unique_ptr<TPkTwoStringList> FromStrings(const TStrings& lines, wchar_t separator);
    TPkTwoStringList(const TPkTwoStringList&) = delete;
    TPkTwoStringList& operator=(const TPkTwoStringList&) = delete;
    ~TPkTwoStringList();

    int Add(const String& key, const String& value);
    // 0 <= i < count, else -1 and nothing added.
    int Insert(int i, const String& key, const String& value);
    int Delete(int i);
    int Clear();
    // 0; -1 bad index; -2 a == b.
    int Exchange(int a, int b);

    int GetCount() const { return items_->GetCount(); }
    bool IsEmpty() const { return items_->IsEmpty(); }
    // An index out of range gives the empty text.
    String GetKey(int i) const;
    String GetValue(int i) const;
    // The value when kind is 1, the key for any other kind.
    String GetString(int kind, int i) const;

    // Index of the first pair whose value (kind 1) or key (other kinds)
    // equals text, compared case-sensitively in the user's locale; -1 none.
    int IndexOf(int kind, const String& text) const;
    int IndexOfKey(const String& text) const { return IndexOf(0, text); }
    int IndexOfValue(const String& text) const { return IndexOf(1, text); }

    // Ascending by the same comparison; not stable.
    int SortByKey() { return SortBy(0); }
    int SortByValue() { return SortBy(1); }
    // Appends pairs ("0","0") .. ("n-1","n-1").
    int FillNumbered(int n);

    // Both take other's pairs without copying and leave it empty; the list
    // itself or null as other is refused with -1.
    // MoveFrom first frees this list's own pairs.
    int MoveFrom(TPkTwoStringList* other);
    int AppendFrom(TPkTwoStringList* other);
    // New pairs with copies of every key and value, in order.
    std::unique_ptr<TPkTwoStringList> Clone() const;

    // Shows the pairs, one "key | value" line each, in a modal window.
    int ShowDebugForm() const;

private:
    TStringPair* PairAt(int i) const;
    int SortBy(int kind);
    static void FreePairs(TLinkedList& list);

    std::unique_ptr<TLinkedList> items_;
};
