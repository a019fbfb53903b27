#pragma once
// Doubly linked list of untyped item pointers with a position cursor: every
// access by index walks from the cursor instead of from the head. The list
// owns its nodes, never its items.
//
// Results: 0 for success, negative for a rejected argument (-1 a bad index,
// an empty list or a bad other list; -2 to -4 for the further argument errors
// of the multi-index operations). A rejected call changes nothing.
#include <memory>

struct TListNode {
    TListNode* Next = nullptr;
    TListNode* Prev = nullptr;
    void* Data = nullptr;
};

struct TListCursor {
    int Index = -1;
    TListNode* Node = nullptr;
};

class TLinkedList {
public:
    TLinkedList() = default;
    TLinkedList(const TLinkedList&) = delete;
    TLinkedList& operator=(const TLinkedList&) = delete;
    ~TLinkedList();

    int Clear();
    int GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    int GetCursorIndex() const { return cursor_.Index; }
    // Nodes found by walking from the head.
    int CountNodes() const;
    // Next steps from node until stop or past the last node: CountFrom(head,
    // nullptr) is the node count; a stop equal to node counts to the end too;
    // 0 for a null node.
    static int CountFrom(const TListNode* node, const TListNode* stop);
    // Prints the items' pointers to standard output.
    int Dump();

    int Add(void* item);
    int AddLast(void* item) { return Add(item); }
    int AddEmpty() { return Add(nullptr); }
    int AddFirst(void* item);
    // 0 <= i < count: the new node takes index i (use Add to append).
    int Insert(int i, void* item);
#ifndef KELVARA_UNINSTALLER
    int SetItemByPos(int i, void* item);
#endif

    // Null when i is out of range (a stored null looks the same). The
    // uninstaller's build moves the cursor to a found node.
    void* ItemByPos(int i);
    TListNode* NodeByPos(int i) const;
    void* PeekFirst() const;
    void* PeekLast() const;
    int IndexOf(const void* item) const;

    void* RemoveFirst();
    void* RemoveLast();
    int DeleteFirst();
    int DeleteLast();
    int Delete(int i);
    int DeleteFrom(int a);
    int DeleteThrough(int a);
    // -1 a > b; -2 a == b out of range; -3 a < b with a or b out of range.
    int DeleteRange(int a, int b);
    // The n nodes from a; -1 unless all of them exist.
    int DeleteCount(int a, int n);
    // The n nodes from a, or those up to the end when fewer remain.
    int DeleteCountClamped(int a, int n);
#ifndef KELVARA_UNINSTALLER
    int SetCount(int n);
#endif
    // Frees every node with a null item: 0 when some went, 1 when none did.
    int Pack();

    // -1 bad index; -2 a == b.
    int Exchange(int a, int b);
    // -1 a out of range; -2 a == b; -3 b out of range.
    int Move(int a, int b);
    // Block a..b to stand before the node at c. -1 a or b out of range;
    // -2 b < a; -3 c out of range; -4 c inside the block; c == b + 1 is 0
    // with nothing moved.
    int MoveRange(int a, int b, int c);
    // Blocks a..b and c..d trade places; -1 for any bad or overlapping block.
    int ExchangeRanges(int a, int b, int c, int d);
    int Reverse();

    // Splicing moves nodes without copying and leaves other empty. The list
    // itself or a null list as other is refused with -1.
    int AppendList(TLinkedList* other);
    int PrependList(TLinkedList* other);
    int InsertList(int i, TLinkedList* other);
    // Other's nodes b..c go before node a. -1 a out of range (or other bad);
    // -2 b < 0 or c beyond other; -3 c < b.
    int MoveRangeFrom(int a, TLinkedList* other, int b, int c);
    // Frees this list's nodes, then takes over all of other's.
    int MoveFrom(TLinkedList* other);
    // Appends new nodes carrying other's items; -1 for a null other.
    int AppendCopy(const TLinkedList* other);

    // New lists belong to the caller. ExtractRange and CopyItem give an empty
    // list for bad indexes, CopyRange gives none.
    std::unique_ptr<TLinkedList> ExtractRange(int a, int b);
    std::unique_ptr<TLinkedList> CopyItem(int a) const;
    std::unique_ptr<TLinkedList> CopyRange(int a, int b) const;
    std::unique_ptr<TLinkedList> Clone() const;

private:
    bool InRange(int i) const { return i >= 0 && i < count_; }
    TListNode* Walk(int i) const;
    static TListNode* Step(TListNode* node, int steps);
    void LinkChainBefore(TListNode* first, TListNode* last, TListNode* before);
    void UnlinkChain(TListNode* first, TListNode* last);
    static void FreeChain(TListNode* first);
    void RemoveNode(int i, TListNode* node);
    // Removes the run a..a+n-1; a counted delete's cursor rule unless
    // headOnEnd (DeleteRange's rule when the run took the cursor and the end).
    void RemoveRun(int a, int n, bool headOnEnd);
    void TakeAll(TLinkedList& other, int& otherCount, TListNode*& first, TListNode*& last);
    void Reset();

    TListNode* head_ = nullptr;
    TListNode* tail_ = nullptr;
    int count_ = 0;
    TListCursor cursor_;
};
