#include "installer/keyedlist.h"

#include "support/textcompare.h"

TKeyedList::TKeyedList() : Items(new TLinkedList) {}

TKeyedList::TKeyedList(const String& key, std::uint8_t flag, void* object) : TKeyedList() { Add(key, flag, object); }

TKeyedList::~TKeyedList() {
    Clear();
    delete Items;
}

TKeyedEntry* TKeyedList::EntryAt(int index) const {
    if (index < 0 || index >= Items->GetCount()) return nullptr;
    return static_cast<TKeyedEntry*>(Items->ItemByPos(index));
}

int TKeyedList::Add(const String& key, std::uint8_t flag, void* object) {
    return Items->Add(new TKeyedEntry{key, flag, object});
}

int TKeyedList::Insert(int index, const String& key, std::uint8_t flag, void* object) {
    if (index < 0 || index >= Items->GetCount()) return -1;
    auto* entry = new TKeyedEntry{key, flag, object};
    int result = Items->Insert(index, entry);
    if (result != 0) delete entry;
    return result;
}

int TKeyedList::Delete(int index) {
    TKeyedEntry* entry = EntryAt(index);
    if (!entry) return -1;
    int result = Items->Delete(index);
    delete entry;
    return result;
}

int TKeyedList::Clear() {
    for (int i = 0; i < Items->GetCount(); ++i) delete EntryAt(i);
    Items->Clear();
    return 0;
}

int TKeyedList::Exchange(int i, int j) { return Items->Exchange(i, j); }

int TKeyedList::SortByKey() {
    int n = GetCount();
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (CompareLocaleText(EntryAt(i)->Key, EntryAt(j)->Key) > 0) Exchange(i, j);
    return 0;
}

int TKeyedList::IndexOfKey(const String& key) const {
    for (int i = 0; i < GetCount(); ++i)
        if (SameLocaleText(EntryAt(i)->Key, key)) return i;
    return -1;
}

String TKeyedList::GetKey(int index) const {
    TKeyedEntry* entry = EntryAt(index);
    return entry ? entry->Key : String();
}

std::uint8_t TKeyedList::GetFlag(int index) const {
    TKeyedEntry* entry = EntryAt(index);
    return entry ? entry->Flag : 0;
}

void* TKeyedList::GetObject(int index) const {
    TKeyedEntry* entry = EntryAt(index);
    return entry ? entry->Object : nullptr;
}

int TKeyedList::MoveFrom(TKeyedList* other) {
    if (!other || other == this) return -1;
    Clear();
    return Items->MoveFrom(other->Items);
}

int TKeyedList::AppendFrom(TKeyedList* other) {
    if (!other || other == this) return -1;
    return Items->AppendList(other->Items);
}

TKeyedList* TKeyedList::Clone() const {
    auto* copy = new TKeyedList;
    for (int i = 0; i < GetCount(); ++i) {
        TKeyedEntry* entry = EntryAt(i);
        copy->Add(entry->Key, entry->Flag, entry->Object);
    }
    return copy;
}
