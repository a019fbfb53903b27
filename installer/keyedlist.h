#pragma once
// Ordered list of key, flag and object entries on the linked list. The list
// owns its entries, never the objects they point to. Keys need not be unique.
#include <cstdint>

// Included here so that GetObject carries the same (macro-renamed) name in
// every file that uses it.
#include <windows.h>

#include "framework/sysutils.h"
#include "support/linkedlist.h"

struct TKeyedEntry {
    String Key;
    std::uint8_t Flag = 0;
    void* Object = nullptr;
};

class TKeyedList {
public:
    TKeyedList();
    TKeyedList(const String& key, std::uint8_t flag, void* object);
    TKeyedList(const TKeyedList&) = delete;
    TKeyedList& operator=(const TKeyedList&) = delete;
    ~TKeyedList();

    int Add(const String& key, std::uint8_t flag, void* object);
    // 0 <= index < count; Add appends. -1 and nothing added otherwise.
    int Insert(int index, const String& key, std::uint8_t flag, void* object);
    int Delete(int index);
    int Clear();
    // -1 an index out of range; -2 i == j.
    int Exchange(int i, int j);
    // Ascending by the locale-aware, case-sensitive key comparison; not stable.
    int SortByKey();
    int IndexOfKey(const String& key) const;

    // Out of range: the empty key, flag 0, a null object.
    String GetKey(int index) const;
    std::uint8_t GetFlag(int index) const;
    void* GetObject(int index) const;

    int GetCount() const { return Items->GetCount(); }
    bool IsEmpty() const { return Items->IsEmpty(); }

    // Frees this list's entries and takes over other's; other ends empty.
    // The list itself or a null list is refused with -1.
    int MoveFrom(TKeyedList* other);
    // Moves other's entries to the end; other ends empty. -1 as MoveFrom.
    int AppendFrom(TKeyedList* other);
    // A new list (the caller owns it) with copies of the entries, same objects.
    TKeyedList* Clone() const;

private:
    TKeyedEntry* EntryAt(int index) const;
    TLinkedList* Items;
};
